/*
 * Ties simulated time to a count of steps: each test starts from reset state with a step of 1/90
 * s, and Step feeds the application frames of just that length. Ninety steps are therefore one
 * simulated second, from which the tests work out falls and distances. The builders return
 * references to objects that stand in the scene at once, ready to be changed before the first
 * step.
 */
#pragma once
// A clean process with a started application for each physics test, and builders for the bodies
// the tests drop, swing and push.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng::test {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // Set after the reset and before the start, so the application starts with this step
        // length already in force.
        Time::SetFixedStep(1.0f / 90.0f);
        Application::StartUp();
    }
    void TearDown() override {
        Application::ShutDown();
        ResetProcessState();
    }

    static float Dt() { return Time::FixedStep(); }
    // One frame of exactly one physics step.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Application::StepFrame(Time::FixedStep());
    }

    static GameObject& StaticBox(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        GameObject& object = GameObject::Create(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
    static Rigidbody& DynamicBox(const std::string& name, Vec3 position, Vec3 size, float mass = 1.0f, int layer = 0) {
        GameObject& object = GameObject::Create(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize(size);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }
};

}  // namespace eng::test
