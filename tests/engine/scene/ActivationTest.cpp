/*
 * Checks how switching objects on and off, and moving them between parents, reaches the components
 * below them. Recorder components write their callbacks into a journal that is compared in exact
 * order after a change and cleared before the next. The lookup test searches up and down the
 * hierarchy before and after one leaf is switched off. The range of layer numbers is covered last.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;
using ActivationTest = SceneTest;

TEST_F(ActivationTest, ComponentsWakeWithTheirHierarchy) {
    Journal journal;
    GameObject& parent = GameObject::Create("parent");
    // Off before anything is added, so the three AddComponent calls below must leave the journal
    // empty. c1 goes on before p, which makes the hierarchy order visible later: p still wakes
    // first.
    parent.SetActive(false);
    GameObject& child = GameObject::Create("child", &parent.GetTransform());
    child.AddComponent<Recorder>(journal, "c1");
    parent.AddComponent<Recorder>(journal, "p");
    child.AddComponent<Recorder>(journal, "c2");
    EXPECT_TRUE(journal.empty()) << "nothing wakes on an inactive object";
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    // Creation for the whole hierarchy first, then enable; parents before children.
    EXPECT_THAT(journal, ElementsAre("p:create", "c1:create", "c2:create", "p:enable", "c1:enable", "c2:enable"));

    journal.clear();
    parent.SetActive(false);
    EXPECT_THAT(journal, ElementsAre("p:disable", "c1:disable", "c2:disable"));

    journal.clear();
    parent.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("p:enable", "c1:enable", "c2:enable")) << "creation runs once";

    journal.clear();
    child.SetActive(false);
    // GetComponent picks c1, the first of the child's two recorders, so c2 alone reports the
    // enable that follows.
    child.GetComponent<Recorder>()->SetEnabled(false);  // nothing to say while the object is off
    child.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("c1:disable", "c2:disable", "c2:enable"));
}

TEST_F(ActivationTest, ReparentingUnderAnInactiveParentDisables) {
    Journal journal;
    GameObject& off = GameObject::Create("off");
    off.SetActive(false);
    GameObject& item = GameObject::Create("item");
    item.AddComponent<Recorder>(journal, "i");
    // The item itself stays switched on; its effective state follows the parent. Going under the
    // inactive object disables it, and leaving for the root enables it again without a second
    // create.
    item.GetTransform().SetParent(&off.GetTransform());
    item.GetTransform().SetParent(nullptr);
    EXPECT_THAT(journal, ElementsAre("i:create", "i:enable", "i:disable", "i:enable"));
}

struct Marker : Component {};
struct Other : Component {};

TEST_F(ActivationTest, LookupsSearchUpAndDownAndSkipInactiveUnlessAsked) {
    GameObject& root = GameObject::Create("root");
    Marker& atRoot = root.AddComponent<Marker>();
    GameObject& middle = GameObject::Create("middle", &root.GetTransform());
    GameObject& leafA = GameObject::Create("leafA", &middle.GetTransform());
    GameObject& leafB = GameObject::Create("leafB", &middle.GetTransform());
    Marker& onA = leafA.AddComponent<Marker>();
    Marker& onB = leafB.AddComponent<Marker>();
    leafA.AddComponent<Other>();

    EXPECT_EQ(leafA.GetComponentInParent<Marker>(), &onA) << "the object itself comes first";
    EXPECT_EQ(middle.GetComponentInParent<Marker>(), &atRoot);
    EXPECT_EQ(root.GetComponentInParent<Other>(), nullptr);
    EXPECT_EQ(onB.GetComponent<Marker>(), &onB);
    EXPECT_THAT(root.GetComponentsInChildren<Marker>(), ElementsAre(&atRoot, &onA, &onB));

    // With leafA off, its own marker is skipped even when the search starts there, so the upward
    // lookup goes on to atRoot. Passing true brings onA back.
    leafA.SetActive(false);
    EXPECT_THAT(root.GetComponentsInChildren<Marker>(), ElementsAre(&atRoot, &onB));
    EXPECT_THAT(root.GetComponentsInChildren<Marker>(true), ElementsAre(&atRoot, &onA, &onB));
    EXPECT_EQ(leafA.GetComponentInParent<Marker>(), &atRoot);
    EXPECT_EQ(leafA.GetComponentInParent<Marker>(true), &onA);
    EXPECT_EQ(middle.GetComponentInChildren<Other>(), nullptr);
    EXPECT_NE(middle.GetComponentInChildren<Other>(true), nullptr);
    EXPECT_THAT(Scene::FindAll<Marker>(), ElementsAre(&atRoot, &onB));
}

// A refused layer returns false, logs a line and leaves the old value: 31 is still set after 32
// and -1 were tried.
TEST_F(ActivationTest, LayersOutsideTheMaskAreRefused) {
    GameObject& object = GameObject::Create("object");
    LogCapture log;
    EXPECT_TRUE(object.SetLayer(31));
    EXPECT_FALSE(object.SetLayer(32));
    EXPECT_FALSE(object.SetLayer(-1));
    EXPECT_EQ(object.Layer(), 31);
    EXPECT_EQ(log.Count("Refused layer"), 2);
}

}  // namespace
}  // namespace eng::test
