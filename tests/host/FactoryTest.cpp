// Loads the bundle's module binary directly, as a VST3 host does, and checks its factory: the
// framework's two classes plus our plug-in compatibility class, and the module's export table.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#if defined (_WIN32)
  #ifndef NOMINMAX
    #define NOMINMAX
  #endif
  #include <windows.h>
#else
  #include <dlfcn.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

// The interface as hosts know it; the SDK bundled with JUCE 7.0.5 doesn't declare it. Not in an
// anonymous namespace: GCC would see no implementation in this program and devirtualise calls
// into a pure virtual call.
namespace factory_test
{
    // Declares only getCompatibilityJSON on top of FUnknown, and its destructor is protected, so
    // code holding this interface cannot delete it and must end its use with release().
    class IPluginCompatibility : public FUnknown
    {
    public:
        // Writes the class's compatibility list into the given stream; the tests below expect "[]"
        // for a fresh stream and kInvalidArgument for a null one.
        virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;

    protected:
        virtual ~IPluginCompatibility() = default;
    };
}

using factory_test::IPluginCompatibility;

// The wrapper's source is also compiled into this program, around a stand-in for the framework's
// factory that the tests control (the SDK's headers declare GetPluginFactory); the bundle's own
// entry points are reached through dlsym.
namespace factory_test
{
    // Read by ruvJuceGetPluginFactory each time it is called; a test that sets it must set it back
    // to nullptr so later calls see no framework factory again.
    IPluginFactory* frameworkFactory = nullptr;
}
// Hands out whatever pointer frameworkFactory holds, without adding a reference; C linkage lets
// the compiled-in wrapper find it by this exact name.
extern "C" IPluginFactory* PLUGIN_API ruvJuceGetPluginFactory() { return factory_test::frameworkFactory; }

namespace
{
    // Interface ID passed to createInstance and queryInterface when the tests ask for
    // IPluginCompatibility.
    const TUID pluginCompatibilityIid = INLINE_UID (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

    // Class IDs are compared in the text form hosts save (the SDK's FUID::toString). Windows
    // keeps a TUID in COM's byte order, whose first three fields are little-endian: the text is
    // the same on every platform, the bytes are not.
   #if COM_COMPATIBLE
    constexpr int textOrder[16] { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
   #else
    // Identity order: here a TUID's bytes already run in text order, so hexOf and idFromHex copy
    // them straight through.
    constexpr int textOrder[16] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
   #endif

    // Turns the 16 bytes of a class ID into 32 uppercase hex digits, taking byte textOrder[i] for
    // pair i, so on COM platforms the text starts with byte 3. The cast through unsigned char
    // keeps a byte such as 0xF0 from widening to 0xFFFFFFF0, which snprintf would cut to "FF"
    // instead of printing "F0".
    std::string hexOf (const char* id)
    {
        std::string hex;
        char digits[3];
        for (int i = 0; i < 16; ++i)
        {
            std::snprintf (digits, sizeof (digits), "%02X", (unsigned) (unsigned char) id[textOrder[i]]);
            hex += digits;
        }
        return hex;
    }

    // Stops at the first zero code unit and copies only ASCII units; any other unit becomes '?',
    // so only plain ASCII text can compare equal to the expected names.
    std::string utf8Of (const char16* text)
    {
        std::string result;
        for (; *text != 0; ++text)
            result += *text < 128 ? (char) *text : '?';
        return result;
    }

    // Inverse of hexOf: hex pair i is stored in byte textOrder[i]. The string must hold 32 hex
    // digits, since std::stoi throws on a pair it cannot parse.
    void idFromHex (const std::string& hex, TUID& id)
    {
        for (size_t i = 0; i < 16; ++i)
            id[textOrder[i]] = (char) std::stoi (hex.substr (i * 2, 2), nullptr, 16);
    }

    // The module loaded once for the whole run, entered as a host enters it: LoadLibrary and
    // InitDll on Windows, dlopen and ModuleEntry on Linux.
    class Module
    {
    public:
        // The function-local static loads the module on the first call, once even when threads
        // race there, and runs the module's exit function when the program ends.
        static Module& get()
        {
            static Module module;
            return module;
        }

        // True only if the entry function was found and returned true; false also when the library
        // failed to load.
        bool entered() const { return enteredOk; }
        // A failed load leaves the handle null, and this then returns nullptr for every name, so
        // callers see a missing symbol instead of calling through a null handle.
        void* symbol (const char* name) const
        {
            if (handle == nullptr)
                return nullptr;
           #if defined (_WIN32)
            return reinterpret_cast<void*> (GetProcAddress (handle, name));
           #else
            return dlsym (handle, name);
           #endif
        }

        // Calls the module's GetPluginFactory on every use; the tests release each pointer they
        // get from it, as the reference counts they check require.
        IPluginFactory* factory() const
        {
            const auto getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*)()> (symbol ("GetPluginFactory"));
            return getFactory != nullptr ? getFactory() : nullptr;
        }

    private:
       #if defined (_WIN32)
        // If LoadLibraryA fails, symbol finds nothing and enteredOk stays false.
        Module() : handle (LoadLibraryA (RUV_VST3_BINARY))
        {
            if (const auto entry = reinterpret_cast<bool (*)()> (symbol ("InitDll")))
                enteredOk = entry();
        }

        // Runs at static destruction; only the exit function is called, the library is not
        // unloaded here.
        ~Module()
        {
            if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ExitDll")))
                exit();
        }

        HMODULE handle;
       #else
        // RTLD_NOW makes dlopen fail at once if any symbol is unresolved; RTLD_LOCAL keeps the
        // module's symbols from resolving other libraries' lookups, so the bundle's functions stay
        // apart from the wrapper compiled into this program.
        Module() : handle (dlopen (RUV_VST3_BINARY, RTLD_NOW | RTLD_LOCAL))
        {
            if (const auto entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry")))
                enteredOk = entry (handle);
        }

        // Runs at static destruction; only ModuleExit is called, the library stays mapped.
        ~Module()
        {
            if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
                exit();
        }

        void* handle;
       #endif
        // Set only from a successful entry call.
        bool enteredOk = false;
    };

    // An in-memory stream, enough for getCompatibilityJSON.
    class MemoryStream final : public IBStream
    {
    public:
        // Left public so a test can compare everything written against the expected text.
        std::string data;

        // Copies at most what remains after the position, and a negative request counts as zero:
        // with 10 bytes and the position at 8, asking for 5 copies 2.
        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            const auto count = std::min ((size_t) std::max (numBytes, 0), data.size() - position);
            std::memcpy (buffer, data.data() + position, count);
            position += count;
            if (numBytesRead != nullptr)
                *numBytesRead = (int32) count;
            return kResultOk;
        }

        // Overwrites from the position and appends whatever runs past the end: "abcd" at position
        // 2 given "XYZ" becomes "abXYZ" with the position at 5.
        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return kInvalidArgument;
            data.replace (position, std::min ((size_t) numBytes, data.size() - position),
                          static_cast<const char*> (buffer), (size_t) numBytes);
            position += (size_t) numBytes;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return kResultOk;
        }

        // Any mode other than set or current counts from the end; a target before 0 or past the
        // end is refused and leaves the position unchanged.
        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) data.size();
            if (base + pos < 0 || base + pos > (int64) data.size())
                return kInvalidArgument;
            position = (size_t) (base + pos);
            return tell (result);
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr)
                *pos = (int64) position;
            return kResultOk;
        }

        // Lives on the test's stack: reference counting is not needed.
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        // Never exceeds data.size(), which the subtraction in read relies on.
        size_t position = 0;
    };

    // One row per class the factory must publish; id is in the text form hexOf produces.
    struct ExpectedClass
    {
        const char* id;
        const char* category;
        uint32 flags;
        const char* subCategories;
    };

    // Listed in the factory's index order, which the listing test compares one index at a time.
    constexpr ExpectedClass expectedClasses[] = {
        { "ABCDEF019182FAEB4F6B75744F6F7231", "Audio Module Class",         2, "Instrument|Synth" },
        { "ABCDEF011234ABCD4F6B75744F6F7231", "Component Controller Class", 2, "Instrument|Synth" },
        { "ABCDEF01C0DEF00D4F6B75744F6F7231", "Plugin Compatibility Class", 0, "" },
    };

    // SetUp keeps only the IPluginFactory3 reference gained from queryInterface and gives back the
    // base one, so each test starts holding exactly one reference; a failed ASSERT there skips the
    // test body.
    class ModuleFactory : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (Module::get().entered()) << "ModuleEntry failed for " << RUV_VST3_BINARY;
            auto* base = Module::get().factory();
            ASSERT_NE (base, nullptr);

            void* asFactory3 = nullptr;
            ASSERT_EQ (base->queryInterface (IPluginFactory3_iid, &asFactory3), kResultOk);
            factory = static_cast<IPluginFactory3*> (asFactory3);
            base->release();
        }

        // A test that releases the factory itself sets it to nullptr so it is not released twice.
        void TearDown() override
        {
            if (factory != nullptr)
                factory->release();
        }

        IPluginFactory3* factory = nullptr;
    };
}

// The module must export the three entry points a host calls and keep the framework's own factory
// functions out of its export table.
TEST (ModuleExports, OnlyTheVst3EntryPointsAreVisible)
{
   #if defined (_WIN32)
    // A DLL exports what its sources mark dllexport, JUCE's renamed factory function among them.
    const char* const entryPoints[] { "GetPluginFactory", "InitDll", "ExitDll" };
    const char* const hidden[] { "createPluginFilter" };
   #else
    const char* const entryPoints[] { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    // JUCE's renamed factory function and the framework's plug-in creation function.
    const char* const hidden[] { "ruvJuceGetPluginFactory", "createPluginFilter" };
   #endif

    for (const char* name : entryPoints)
        EXPECT_NE (Module::get().symbol (name), nullptr) << name;

    for (const char* name : hidden)
        EXPECT_EQ (Module::get().symbol (name), nullptr) << name;
}

TEST_F (ModuleFactory, PublishesTheVendorWithUnicodeClassInfo)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "DAV Iravo");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, (int32) PFactoryInfo::kUnicode);
}

TEST_F (ModuleFactory, ListsComponentControllerAndCompatibilityClassesInOrder)
{
    // Asserted first so the loop below never indexes past the end of expectedClasses.
    ASSERT_EQ (factory->countClasses(), (int32) std::size (expectedClasses));

    // The same facts must agree across all three forms of class info: plain, extended and Unicode.
    for (int32 index = 0; index < factory->countClasses(); ++index)
    {
        SCOPED_TRACE ("class " + std::to_string (index));
        const auto& expected = expectedClasses[index];

        PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        EXPECT_EQ (hexOf (info.cid), expected.id);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "RUV AZOZU");
        EXPECT_EQ (info.cardinality, (int32) PClassInfo::kManyInstances);

        PClassInfo2 info2;
        ASSERT_EQ (factory->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (hexOf (info2.cid), expected.id);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "RUV AZOZU");
        EXPECT_EQ (info2.classFlags, expected.flags);
        EXPECT_STREQ (info2.subCategories, expected.subCategories);
        EXPECT_STREQ (info2.vendor, "DAV Iravo");
        EXPECT_STREQ (info2.version, "0.1.0");
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString); // the SDK the module was built with

        PClassInfoW infoW;
        ASSERT_EQ (factory->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_EQ (hexOf (infoW.cid), expected.id);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (utf8Of (infoW.name), "RUV AZOZU");
        EXPECT_EQ (infoW.classFlags, expected.flags);
        EXPECT_STREQ (infoW.subCategories, expected.subCategories);
        EXPECT_EQ (utf8Of (infoW.vendor), "DAV Iravo");
        EXPECT_EQ (utf8Of (infoW.version), "0.1.0");
        EXPECT_EQ (utf8Of (infoW.sdkVersion), kVstVersionString);
    }
}

// Indices just below, at and well past the end must all be refused by every info call.
TEST_F (ModuleFactory, RefusesClassIndicesOutsideTheList)
{
    for (const int32 index : { -1, factory->countClasses(), factory->countClasses() + 5 })
    {
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ (factory->getClassInfo (index, &info), kInvalidArgument) << index;
        EXPECT_EQ (factory->getClassInfo2 (index, &info2), kInvalidArgument) << index;
        EXPECT_EQ (factory->getClassInfoUnicode (index, &infoW), kInvalidArgument) << index;
    }
}

TEST_F (ModuleFactory, CompatibilityInstanceReportsThatNoEarlierClassesAreReplaced)
{
    TUID classId;
    // Index 2 of the table is the compatibility class.
    idFromHex (expectedClasses[2].id, classId);

    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (classId, pluginCompatibilityIid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    MemoryStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    EXPECT_EQ (stream.data, "[]");
    EXPECT_EQ (compatibility->getCompatibilityJSON (nullptr), kInvalidArgument);

    // Zero means createInstance handed over the only reference, and releasing it destroys the
    // object.
    EXPECT_EQ (compatibility->release(), 0u);
}

TEST_F (ModuleFactory, CompatibilityClassAnswersOnlyItsOwnInterfaces)
{
    TUID classId;
    idFromHex (expectedClasses[2].id, classId);

    // Pre-set to a non-null value so the test proves a failed createInstance clears the out
    // pointer.
    void* object = reinterpret_cast<void*> (&classId);
    EXPECT_EQ (factory->createInstance (classId, IPluginFactory_iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);

    ASSERT_EQ (factory->createInstance (classId, FUnknown_iid, &object), kResultOk);
    auto* unknown = static_cast<FUnknown*> (object);

    void* compatibility = nullptr;
    ASSERT_EQ (unknown->queryInterface (pluginCompatibilityIid, &compatibility), kResultOk);
    // The interface is answered by the same object, and queryInterface added a reference, so
    // release leaves 1.
    EXPECT_EQ (compatibility, object);
    EXPECT_EQ (static_cast<FUnknown*> (compatibility)->release(), 1u);
    EXPECT_EQ (unknown->release(), 0u);
}

TEST_F (ModuleFactory, SharesOneFactoryAndBuildsANewOneAfterTheLastRelease)
{
    // A second call while the fixture holds the factory returns the same object with one more
    // reference.
    auto* again = Module::get().factory();
    EXPECT_EQ (static_cast<void*> (again), static_cast<void*> (static_cast<IPluginFactory*> (factory)));
    EXPECT_EQ (again->release(), 1u); // only the fixture's reference is left

    // Dropping the last reference destroys the factory, so the next call must build a new one.
    EXPECT_EQ (factory->release(), 0u);
    factory = nullptr;

    // A fresh factory with all three classes, the framework's rebuilt underneath.
    auto* rebuilt = Module::get().factory();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->countClasses(), (int32) std::size (expectedClasses));

    PClassInfo component;
    ASSERT_EQ (rebuilt->getClassInfo (0, &component), kResultOk);
    EXPECT_EQ (hexOf (component.cid), expectedClasses[0].id);
    EXPECT_EQ (rebuilt->release(), 0u);
}

// Each round starts with no factory alive; the atomic count works as a barrier so all eight
// threads call factory() at once.
TEST (ModuleFactoryEntry, ConcurrentFirstCallsShareOneFactory)
{
    ASSERT_TRUE (Module::get().entered());
    constexpr int numThreads = 8;

    for (int round = 0; round < 50; ++round)
    {
        // No factory is alive here: every thread races to make the first one.
        std::atomic<int> waiting { numThreads };
        // Each thread writes only its own slot, so the vector needs no locking.
        std::vector<IPluginFactory*> factories (numThreads, nullptr);
        std::vector<std::thread> threads;

        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([&, i]
            {
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                factories[(size_t) i] = Module::get().factory();
            });

        for (auto& thread : threads)
            thread.join();

        for (auto* factory : factories)
            ASSERT_EQ (factory, factories[0]) << "round " << round;
        ASSERT_NE (factories[0], nullptr);

        // Eight references were handed out, so releasing from i = 7 down returns 7, 6, and so on
        // to 0; the last release destroys the factory and the next round races to create a new
        // one.
        for (int i = numThreads; --i >= 0;)
            ASSERT_EQ (factories[(size_t) i]->release(), (uint32) i) << "round " << round;
    }
}

namespace
{
    // A framework factory of the first version only: no IPluginFactory3 to wrap.
    class FirstVersionFactory final : public IPluginFactory
    {
    public:
        // Starts at 1, the reference ruvJuceGetPluginFactory is taken to hand over.
        std::atomic<int> references { 1 };

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo*) override { return kResultFalse; }
        int32 PLUGIN_API countClasses() override { return 0; }
        tresult PLUGIN_API getClassInfo (int32, PClassInfo*) override { return kInvalidArgument; }
        tresult PLUGIN_API createInstance (FIDString, FIDString, void** obj) override { *obj = nullptr; return kNoInterface; }

        // Answers only IPluginFactory and FUnknown, adding a reference for each; a query for
        // IPluginFactory3 fails, which is the case under test.
        tresult PLUGIN_API queryInterface (const TUID id, void** obj) override
        {
            if (std::memcmp (id, IPluginFactory_iid, sizeof (TUID)) == 0 || std::memcmp (id, FUnknown_iid, sizeof (TUID)) == 0)
            {
                addRef();
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override  { return (uint32) ++references; }
        uint32 PLUGIN_API release() override { return (uint32) --references; }
    };
}

// With no framework factory, or one without IPluginFactory3, GetPluginFactory must return null; a
// count back at 0 shows the module released both the reference it was handed and any reference a
// successful query added.
TEST (ModuleFactoryEntry, WithoutAUsableFrameworkFactoryTheModuleOffersNone)
{
    factory_test::frameworkFactory = nullptr;
    EXPECT_EQ (GetPluginFactory(), nullptr);

    FirstVersionFactory firstVersion;
    factory_test::frameworkFactory = &firstVersion;
    EXPECT_EQ (GetPluginFactory(), nullptr);
    EXPECT_EQ (firstVersion.references.load(), 0) << "the reference handed over is given back";

    // Set back to null so no later test finds a pointer to this stack object.
    factory_test::frameworkFactory = nullptr;
}
