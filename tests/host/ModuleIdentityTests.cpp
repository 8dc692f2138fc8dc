// What a VST3 host reads from the built module before it creates anything: the exports, the factory and its classes.
#include "HostTestSupport.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>

namespace
{
using namespace Steinberg;

using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

// The module as a host loads it on Linux: dlopen, ModuleEntry, GetPluginFactory; undone in reverse.
class LoadedModule
{
public:
    // A failed step returns early and leaves the later fields null or false, so the tests can read
    // from them how far loading got, and the destructor undoes just that much.
    LoadedModule()
    {
        // RTLD_NOW resolves the module's undefined symbols here, so a missing function fails the
        // load instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup for
        // libraries loaded afterwards.
        handle = dlopen(hosttest::sharedObject().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
        moduleEntry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit"));

        // All three exports must be there before one is called, because a module that was entered
        // also has to be left through ModuleExit.
        if (getFactory == nullptr || moduleEntry == nullptr || moduleExit == nullptr)
            return;

        // ModuleEntry runs before GetPluginFactory and gets the dlopen handle. A false result
        // doesn't stop the factory request; it is kept to decide whether ModuleExit is called.
        entered = moduleEntry(handle);
        factory = getFactory();
    }

    // The factory's code lives in the loaded library, so its reference goes back before
    // ModuleExit, and dlclose comes last.
    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            moduleExit();

        if (handle != nullptr)
            dlclose(handle);
    }

    // A successful queryInterface hands over a reference of its own, so the caller has to release
    // the result, as the tests do through Released. Null stands for a missing factory as well as
    // an unsupported interface. Interface and iid must name the same type, since a void pointer
    // can't be checked.
    template <typename Interface> Interface* query(const TUID iid) const
    {
        void* result = nullptr;

        if (factory == nullptr || factory->queryInterface(iid, &result) != kResultOk)
            return nullptr;

        return static_cast<Interface*>(result);
    }

    void* handle = nullptr;
    GetFactoryProc getFactory = nullptr;
    ModuleEntryProc moduleEntry = nullptr;
    ModuleExitProc moduleExit = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};

// Releases an interface obtained through queryInterface.
template <typename Interface> struct Released
{
    // Takes over the caller's reference without adding one; null is accepted for a failed query.
    explicit Released(Interface* i) : object(i) {}
    ~Released()
    {
        if (object != nullptr)
            object->release();
    }
    Interface* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    Interface* object;
};

// The text must end in a zero unit. The result is UTF-8, so it compares directly with a plain
// literal.
std::string text16(const char16* text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

// The explicit length keeps zero bytes, where a C string would stop. from + count must stay within
// the 16 bytes of a TUID.
std::string bytes(const TUID id, int from, int count)
{
    return std::string(id + from, id + from + count);
}

struct ExpectedClass
{
    const char* category;
    std::array<unsigned char, 8> fixedWords; // the framework's words for this class, byte order as on Linux
};

// The framework's class IDs: two fixed words per class, then the manufacturer code and the plug-in code.
const ExpectedClass expectedClasses[] = {
    {"Audio Module Class", {0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB}},
    {"Component Controller Class", {0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD}},
};
} // namespace

TEST(ModuleIdentity, ExportsTheLinuxEntryPoints)
{
    const hosttest::PluginAssertionWatch watch;
    LoadedModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    EXPECT_NE(module.getFactory, nullptr);
    EXPECT_NE(module.moduleEntry, nullptr);
    EXPECT_NE(module.moduleExit, nullptr);
    EXPECT_TRUE(module.entered);
    EXPECT_NE(module.factory, nullptr);
}

TEST(ModuleIdentity, FactoryNamesTheMaker)
{
    const hosttest::PluginAssertionWatch watch;
    LoadedModule module;
    ASSERT_NE(module.factory, nullptr);

    PFactoryInfo info{};
    ASSERT_EQ(module.factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Ostrel Audio");
    EXPECT_STREQ(info.url, "https://ostrel-audio.example");
    EXPECT_STREQ(info.email, "support@ostrel-audio.example");
    EXPECT_EQ(info.flags, 16); // Unicode only
}

// JUCE 7.0.5's VST3 client declares no compatibility class, so the factory holds two classes.
TEST(ModuleIdentity, ClassesAnswerTheSameThroughEveryFactoryVersion)
{
    const hosttest::PluginAssertionWatch watch;
    LoadedModule module;
    ASSERT_NE(module.factory, nullptr);

    // Both wrappers are declared after the module and so are destroyed before it, while the
    // library is still loaded.
    Released<IPluginFactory2> factory2(module.query<IPluginFactory2>(IPluginFactory2_iid));
    Released<IPluginFactory3> factory3(module.query<IPluginFactory3>(IPluginFactory3_iid));
    ASSERT_TRUE(factory2);
    ASSERT_TRUE(factory3);

    // The loop below indexes the factory and expectedClasses up to 1, so another count ends the
    // test here.
    ASSERT_EQ(module.factory->countClasses(), 2);

    for (int32 i = 0; i < 2; ++i)
    {
        // The table has to follow the factory's own class order, with the audio module class at
        // index 0.
        const auto& expected = expectedClasses[i];
        SCOPED_TRACE(expected.category);

        PClassInfo info{};
        PClassInfo2 info2{};
        PClassInfoW infoW{};
        ASSERT_EQ(module.factory->getClassInfo(i, &info), kResultOk);
        ASSERT_EQ(factory2->getClassInfo2(i, &info2), kResultOk);
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &infoW), kResultOk);

        EXPECT_STREQ(info.category, expected.category);
        EXPECT_STREQ(info.name, "Halvorine");
        EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
        // The literal pins the number itself, which a comparison with the SDK's constant alone
        // would not.
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);

        EXPECT_STREQ(info2.category, expected.category);
        EXPECT_STREQ(info2.name, "Halvorine");
        EXPECT_STREQ(info2.subCategories, "Fx");
        EXPECT_STREQ(info2.vendor, "Ostrel Audio");
        EXPECT_STREQ(info2.version, "1.0.0");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.12");
        EXPECT_EQ(info2.classFlags, 0u);
        EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);

        EXPECT_STREQ(infoW.category, expected.category);
        EXPECT_EQ(text16(infoW.name), "Halvorine");
        EXPECT_STREQ(infoW.subCategories, "Fx");
        EXPECT_EQ(text16(infoW.vendor), "Ostrel Audio");
        EXPECT_EQ(text16(infoW.version), "1.0.0");
        EXPECT_EQ(text16(infoW.sdkVersion), "VST 3.7.12");
        EXPECT_EQ(infoW.classFlags, 0u);
        EXPECT_EQ(infoW.cardinality, 0x7FFFFFFF);

        // Same identifier from every version of the query.
        EXPECT_EQ(std::memcmp(info.cid, info2.cid, sizeof(TUID)), 0);
        EXPECT_EQ(std::memcmp(info.cid, infoW.cid, sizeof(TUID)), 0);

        // Bytes 8 to 15 are the two four-character codes, "Ostl" and "Hlvn", readable because each
        // word is stored high byte first. With bytes 0 to 7 checked next, the whole identifier is
        // covered.
        EXPECT_EQ(bytes(info.cid, 8, 8), "OstlHlvn");
        EXPECT_EQ(bytes(info.cid, 0, 8), std::string(expected.fixedWords.begin(), expected.fixedWords.end()));
    }

    // Hosts ask only below countClasses: JUCE 7.0.5's factory reads past its class list for a larger index.
}

TEST(ModuleIdentity, FactoryCreatesTheComponentAndRefusesUnknownClasses)
{
    const hosttest::PluginAssertionWatch watch;
    LoadedModule module;
    ASSERT_NE(module.factory, nullptr);

    PClassInfo info{};
    ASSERT_EQ(module.factory->getClassInfo(0, &info), kResultOk);

    // Asking for the bare FUnknown of the audio module class is the smallest creation a host does.
    void* object = nullptr;
    ASSERT_EQ(module.factory->createInstance(info.cid, FUnknown_iid, &object), kResultOk);
    ASSERT_NE(object, nullptr);
    // The new object arrives with a reference that the test owns and must drop before the module
    // is unloaded at the end of the scope.
    static_cast<FUnknown*>(object)->release();

    TUID unknown{};
    std::memcpy(unknown, info.cid, sizeof(TUID));
    // XOR with a non-zero value is sure to change the byte: 0xAB becomes 0xF1, which starts
    // neither of the two class IDs.
    unknown[0] = static_cast<char>(unknown[0] ^ 0x5A);
    void* none = nullptr;
    EXPECT_NE(module.factory->createInstance(unknown, FUnknown_iid, &none), kResultOk);
    EXPECT_EQ(none, nullptr);
}
