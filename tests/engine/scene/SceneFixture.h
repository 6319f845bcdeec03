#pragma once
// A clean process for each scene test, and a component that writes every callback it gets into a
// journal, so that a test can compare the order of events with what it expects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"

namespace eng::test {

using Journal = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};

class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string label, int order = 0)
        : m_Journal(&journal), m_Label(std::move(label)), m_Order(order) {}
    int ExecutionOrder() const override { return m_Order; }
    const std::string& Label() const { return m_Label; }

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnDestroy() override { Note("destroy"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnEndOfFrame() override { Note("end"); }

    void Note(const char* what) { m_Journal->push_back(m_Label + ":" + what); }

private:
    Journal* m_Journal;
    std::string m_Label;
    int m_Order;
};

}  // namespace eng::test
