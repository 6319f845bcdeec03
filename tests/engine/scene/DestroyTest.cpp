/*
 * Follows objects and components from the request to destroy them to the end of the frame, when
 * they really go. Journals show which callbacks still run and in what order, while weak references
 * and the scene's counts show what is left. Some tests disturb that wait: children are added or
 * moved, a destroy callback attaches objects, and a component destroys others in the middle of a
 * pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_set>

#include "SceneFixture.h"
#include "engine/scene/Application.h"
#include "engine/scene/Ref.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

class DestroyTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // StepFrame is refused before start-up, so the tests of this fixture need this first.
        Application::StartUp();
    }
};

TEST_F(DestroyTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Journal journal;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.GetTransform());
    GameObject& bystander = GameObject::Create("bystander");
    Recorder& onParent = parent.AddComponent<Recorder>(journal, "p");
    child.AddComponent<Recorder>(journal, "c");
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<Recorder> recorderRef(onParent);
    Ref<GameObject> bystanderRef(bystander);
    Application::StepFrame(0.02);

    journal.clear();
    // The request marks the whole subtree at once, down to the components, although no callback
    // has run yet.
    Scene::Destroy(parent);
    Scene::Destroy(parent);  // asking twice changes nothing
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(childRef.Get(), &child) << "still there until the frame ends";
    EXPECT_TRUE(child.IsDestroying());
    EXPECT_TRUE(onParent.IsDestroying());

    Application::StepFrame(0.02);
    // Nothing that is going runs in its last frame; disable for all of it, then destroy.
    EXPECT_THAT(journal, ElementsAre("p:disable", "c:disable", "p:destroy", "c:destroy"));
    EXPECT_EQ(parentRef.Get(), nullptr);
    EXPECT_EQ(childRef.Get(), nullptr);
    EXPECT_EQ(recorderRef.Get(), nullptr);
    EXPECT_EQ(bystanderRef.Get(), &bystander);
    EXPECT_THAT(Scene::Roots(), ElementsAre(&bystander));
    EXPECT_EQ(Scene::ObjectCount(), 1);
}

TEST_F(DestroyTest, DeadReferencesStayUsableAsKeysAndIdsAreNotReused) {
    // Both containers must find the entry after the object is gone, so order, equality and hash
    // cannot depend on it being alive.
    std::map<Ref<GameObject>, int> ordered;
    std::unordered_set<Ref<GameObject>> hashed;
    std::set<uint64_t> ids;
    GameObject& first = GameObject::Create("first");
    Ref<GameObject> dead(first);
    ordered[dead] = 1;
    hashed.insert(dead);
    ids.insert(dead.Id());
    Scene::Destroy(first);
    Application::StepFrame(0.02);
    ASSERT_EQ(dead.Get(), nullptr);

    // New objects take the freed slots with new generations.
    for (int i = 0; i < 8; ++i) {
        GameObject& made = GameObject::Create("made");
        // The set also holds the id of the first object, so the eight new ids have to differ from
        // it and from one another.
        EXPECT_TRUE(ids.insert(made.HandleId()).second) << "id handed out twice";
        Scene::Destroy(made);
        Application::StepFrame(0.02);
    }
    EXPECT_EQ(ordered.at(dead), 1);
    EXPECT_EQ(hashed.count(dead), 1u);
    EXPECT_EQ(dead.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(nullptr).Get(), nullptr);
}

TEST_F(DestroyTest, ChildrenAddedOrMovedAwayBeforeTheEndOfTheFrameGoToo) {
    GameObject& doomed = GameObject::Create("doomed");
    GameObject& movedAway = GameObject::Create("movedAway", &doomed.GetTransform());
    GameObject& keeper = GameObject::Create("keeper");
    Ref<GameObject> movedRef(movedAway);
    Scene::Destroy(doomed);
    // The parent is already marked here, and a child created under it shares its fate.
    Ref<GameObject> lateChild(GameObject::Create("lateChild", &doomed.GetTransform()));
    // Too late to save it: it was marked with the subtree. It must also be unlinked from its new
    // parent, so keeper ends with no children.
    movedAway.GetTransform().SetParent(&keeper.GetTransform());
    Scene::Destroy(movedAway);  // asked again after the move: still only once
    Application::StepFrame(0.02);
    EXPECT_EQ(lateChild.Get(), nullptr);
    EXPECT_EQ(movedRef.Get(), nullptr);
    EXPECT_EQ(keeper.GetTransform().ChildCount(), 0);
    EXPECT_EQ(Scene::ObjectCount(), 1);
}

TEST_F(DestroyTest, AChildDestroyedBeforeItsParentGoesOnce) {
    Journal journal;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.GetTransform());
    GameObject& bystander = GameObject::Create("bystander");
    parent.AddComponent<Recorder>(journal, "p");
    child.AddComponent<Recorder>(journal, "c");
    Application::StepFrame(0.02);
    journal.clear();
    // Two separate requests, worked off in order: the child is disabled and destroyed before the
    // parent's turn, not disabled together with it as in one subtree.
    Scene::Destroy(child);
    Scene::Destroy(parent);
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("c:disable", "c:destroy", "p:disable", "p:destroy"));
    EXPECT_THAT(Scene::Roots(), ElementsAre(&bystander));
    EXPECT_EQ(Scene::ObjectCount(), 1);
}

// From its destroy callback, puts a new object and an old one under its own going object.
struct Adopter : Component {
    // Set by the test before the object is destroyed; the callback uses it without a check, so the
    // orphan has to be alive then.
    GameObject* orphan = nullptr;
    Ref<GameObject> made;
    void OnDestroy() override {
        made = GameObject::Create("made late", &GetTransform());
        orphan->GetTransform().SetParent(&GetTransform());
    }
};

TEST_F(DestroyTest, ObjectsPutUnderAGoingObjectByItsDestroyCallbacksGoWithIt) {
    Journal journal;
    GameObject& doomed = GameObject::Create("doomed");
    GameObject& orphan = GameObject::Create("orphan");
    GameObject& bystander = GameObject::Create("bystander");
    orphan.AddComponent<Recorder>(journal, "o");
    Adopter& adopter = doomed.AddComponent<Adopter>();
    adopter.orphan = &orphan;
    Ref<GameObject> orphanRef(orphan);
    Application::StepFrame(0.02);
    journal.clear();
    Scene::Destroy(doomed);
    Application::StepFrame(0.02);
    // The orphan is not marked during the frame, so it runs it in full; it is disabled and
    // destroyed once the callback has put it under doomed.
    EXPECT_THAT(journal, ElementsAre("o:physics", "o:frame", "o:late", "o:end", "o:disable", "o:destroy"));
    EXPECT_EQ(orphanRef.Get(), nullptr);
    EXPECT_THAT(Scene::Roots(), ElementsAre(&bystander));
    EXPECT_EQ(Scene::ObjectCount(), 1);
}

// Destroys the next component in line during its own frame, and itself with it.
class Destroyer : public Recorder {
public:
    using Recorder::Recorder;
    Component* victim = nullptr;
    Journal* spawned = nullptr;

protected:
    void OnFrame() override {
        Recorder::OnFrame();
        // The victim is asked for first, so b's callbacks come before a's at the end of the frame.
        if (victim) Scene::Destroy(*victim);
        Scene::Destroy(Object());
        // Made during the pass: it does not run in it.
        GameObject::Create("late").AddComponent<Recorder>(*spawned, "new");
    }
};

TEST_F(DestroyTest, DestroyingDuringAPassSkipsTheDoomedAndKeepsTheLoopSound) {
    Journal journal;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    Destroyer& destroyer = a.AddComponent<Destroyer>(journal, "a");
    // Must be set before the frame, because OnFrame dereferences it.
    destroyer.spawned = &journal;
    Recorder& second = b.AddComponent<Recorder>(journal, "b");
    destroyer.victim = &second;
    Application::StepFrame(0.02);
    // b has had its physics step but loses its frame call, and a loses late and end, as both are
    // marked during a's frame call. The new component is created and enabled at once but waits for
    // the next frame to start.
    EXPECT_THAT(journal, ElementsAre("a:create", "a:enable", "b:create", "b:enable", "a:start", "b:start", "a:physics",
                                     "b:physics", "a:frame", "new:create", "new:enable", "b:disable", "b:destroy",
                                     "a:disable", "a:destroy"));
    EXPECT_EQ(b.GetComponent<Recorder>(), nullptr) << "the component went, its object stays";
    journal.clear();
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("new:start", "new:physics", "new:frame", "new:late", "new:end"));
}

}  // namespace
}  // namespace eng::test
