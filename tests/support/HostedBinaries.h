#pragma once
// The VST3 binary the host-level tests load: this build's (RUV_VST3_BINARY), or another copy of
// the same module named by the environment variable RUV_VST3_BINARY. The Windows setup program's
// test points it at the module where the setup program installed it.
#include <cstdlib>
#include <string>

namespace test
{
    inline const char* vst3Binary()
    {
        // A copy: what getenv returns may move when the tests set another variable (the Windows
        // runtime rebuilds its environment on every _putenv_s).
        static const std::string binary = []
        {
            const char* fromEnvironment = std::getenv ("RUV_VST3_BINARY");
            return std::string (fromEnvironment != nullptr && *fromEnvironment != 0 ? fromEnvironment : RUV_VST3_BINARY);
        }();
        return binary.c_str();
    }
}
