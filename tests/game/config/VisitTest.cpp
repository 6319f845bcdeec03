// Every setting is declared once and named once: each Visit must name every field of its struct,
// each with its own key, in the order of declaration. A field left out of Visit could never be
// set from the asset; one named twice would take two keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/config/GameConfig.h"

namespace qm {
namespace {

struct FieldSpan {
    std::string key;
    uintptr_t begin;
    uintptr_t end;
    size_t align;
};

struct LayoutVisitor {
    std::vector<FieldSpan> fields;

    template <class T>
    void operator()(const char* key, T& field) {
        const auto begin = reinterpret_cast<uintptr_t>(&field);
        fields.push_back(FieldSpan{key, begin, begin + sizeof(T), alignof(T)});
    }
};

template <class T>
void ExpectVisitCoversEveryField(T& record, const LayoutVisitor& visitor) {
    const auto base = reinterpret_cast<uintptr_t>(&record);
    std::set<std::string> keys;
    uintptr_t end = base;
    for (const FieldSpan& field : visitor.fields) {
        EXPECT_TRUE(keys.insert(field.key).second) << "key named twice: " << field.key;
        // Anything between two fields larger than the next field's padding is an unnamed field.
        ASSERT_GE(field.begin, end) << field.key << " is out of declaration order";
        EXPECT_LT(field.begin - end, field.align) << "a field before " << field.key << " is not visited";
        end = field.end;
    }
    EXPECT_LT(base + sizeof(T) - end, alignof(T)) << "a field after " << visitor.fields.back().key << " is not visited";
}

template <class T>
class VisitTest : public ::testing::Test {};

using Settings = ::testing::Types<GameConfig, CombatConfig, AnatomyConfig, RegionProfile, OrganProfile, HitVolumeDef,
                                  OrganVolumeDef, AvatarConfig, GoreConfig, NetConfig, SwordDefinition,
                                  ShieldDefinition, SwordHandlingConfig, WeaponCatalog, CatalogEntry>;
TYPED_TEST_SUITE(VisitTest, Settings);

TYPED_TEST(VisitTest, NamesEveryFieldOnceInOrder) {
    TypeParam record;
    LayoutVisitor visitor;
    record.Visit(visitor);
    ASSERT_FALSE(visitor.fields.empty());
    ExpectVisitCoversEveryField(record, visitor);
}

TEST(VisitShapeTest, NamesEveryFieldOnceInOrder) {
    ShapeDef shape;
    LayoutVisitor visitor;
    VisitShape(visitor, shape);
    ExpectVisitCoversEveryField(shape, visitor);
}

}  // namespace
}  // namespace qm
