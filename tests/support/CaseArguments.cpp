// Every case starts from the arguments of a plain start. A case that set its own options ("-server",
// say) and left them behind would otherwise turn the next case in the same program into a dedicated
// server or a headless run, and that case's outcome would hang on the order the cases ran in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/ProcessState.h"

namespace {

class PlainArgumentsPerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
    }
};

const bool k_Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlainArgumentsPerCase);
    return true;
}();

}  // namespace
