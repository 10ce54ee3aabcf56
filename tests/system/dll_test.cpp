/*
 * Tests the module as a COM server: registration for the machine and for one user, aggregation,
 * refusals to make an object, a missing runtime, and what is left after unloading. The first test
 * creates objects through COM itself, while the others ask the module directly. Small registry
 * helpers read back what registration wrote, and a locked key makes it fail on purpose. Scopes
 * carry much of the meaning: objects end before their module, and the module ends before its log
 * and leftovers are checked, so moving a declaration can change what a test proves.
 */
#include "com/windows.h"

#include <tlhelp32.h>

#include "base/handle.h"
#include "com/apartment.h"
#include "support/log_files.h"
#include "support/wait.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

constexpr const wchar_t* kCaptureClassKey = L"CLSID\\{23FACFC8-45A2-4AF6-97E8-C075056A55E8}";
constexpr const wchar_t* kPlayoutClassKey = L"CLSID\\{298AEA80-B023-4B6E-B6F9-BB9E55911852}";
constexpr const wchar_t* kCaptureServerKey = L"CLSID\\{23FACFC8-45A2-4AF6-97E8-C075056A55E8}\\InprocServer32";
constexpr const wchar_t* kPlayoutServerKey = L"CLSID\\{298AEA80-B023-4B6E-B6F9-BB9E55911852}\\InprocServer32";
constexpr CLSID kClasses[] = {__uuidof(KXCaptureAJA2), __uuidof(KXRendererAJA2)};

// Without a value name this reads the key's default value. The buffer starts zeroed and the result
// of the call is not looked at, so a missing key reads as an empty string, which the tests use to
// show that nothing is registered there.
std::wstring ReadText(HKEY _root, const std::wstring& _key, const wchar_t* _name = nullptr) {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text;
    RegGetValueW(_root, _key.c_str(), _name, RRF_RT_REG_SZ, nullptr, text, &bytes);
    return text;
}

// Tells a missing key from one that exists without a default value, which reading its text cannot
// do.
bool KeyExists(HKEY _root, const std::wstring& _key) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(_root, _key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A key that nobody may change or delete while this lives.
class LockedKey {
public:
    LockedKey(HKEY _root, const std::wstring& _key) {
        // WRITE_DAC is the one right needed, and it is checked when the key is opened. The handle
        // therefore can still change the access list after the list has shut everyone out, which
        // is how the destructor lifts the lock.
        if (RegCreateKeyExW(_root, _key.c_str(), 0, nullptr, 0, WRITE_DAC, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("The key could not be made");
        }
        ACL noAccess{};
        // An initialized list without entries grants nothing to anyone. That is the opposite of
        // having no list at all, which grants everything.
        InitializeAcl(&noAccess, sizeof noAccess, ACL_REVISION);
        SetAccess(&noAccess);
    }
    LockedKey(const LockedKey&) = delete;
    LockedKey& operator=(const LockedKey&) = delete;
    // Without an access list everyone may do all, so that the key can be deleted after the test.
    ~LockedKey() {
        SetAccess(nullptr);
        RegCloseKey(m_key);
    }

private:
    void SetAccess(ACL* _list) const {
        SECURITY_DESCRIPTOR descriptor{};
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // TRUE says that a list is given, even when the pointer is null: a null list then means
        // full access for everyone.
        SetSecurityDescriptorDacl(&descriptor, TRUE, _list, FALSE);
        if (RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, &descriptor) != ERROR_SUCCESS) {
            throw std::runtime_error("The key's access could not be set");
        }
    }

    HKEY m_key = nullptr;
};

// The snapshot holds the threads of the whole system, whatever process is asked for, so they are
// filtered by their owner here.
int ThreadCount() {
    const CSmartHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{.dwSize = sizeof entry};
    int count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    return count;
}

// The object that a host wraps round one of the module's.
struct Outer final : IUnknown {
    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) override {
        // Only the identity is answered here. Everything else goes to the inner object, whose
        // interfaces must then count their references on this one.
        return _iid == IID_IUnknown ? HandOut(this, _out) : inner->QueryInterface(_iid, _out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // Nothing is deleted at zero, since the tests keep this object on the stack. The count starts
    // at 1 for that owner.
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    CComPtr<IUnknown> inner;
    ULONG references = 1;
};

// The only test that writes the real class keys: COM does not look at a private registry. It has no Station, because
// Wine's COM never releases the class object of a neutral class, which keeps the module locked.
TEST(Dll, IsFoundByComOnlyWhileItIsRegistered) {
    Rig rig;
    AddOwnBoards(rig, DEVICE_ID_CORVID88);
    const Module module;
    const MultithreadedApartment apartment;
    // The device is released as the lambda returns, so just the result of the creation is left to
    // compare.
    const auto create = [](REFCLSID _class) {
        CComPtr<IKXDevice> device;
        return CoCreateInstance(_class, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IKXDevice), device.PutVoid());
    };

    ASSERT_EQ(module.Call("DllRegisterServer"), S_OK);
    for (const CLSID& id : kClasses) EXPECT_EQ(create(id), S_OK);
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, kCaptureServerKey, L"ThreadingModel"), L"Neutral");

    ASSERT_EQ(module.Call("DllUnregisterServer"), S_OK);
    // The module is still loaded at this point, so the failure comes from the missing registration
    // and not from a missing DLL.
    for (const CLSID& id : kClasses) EXPECT_EQ(create(id), REGDB_E_CLASSNOTREG);
}

TEST(Dll, InstallsForOneUser) {
    // HKEY_CLASSES_ROOT normally shows the user's classes merged with the machine's. A registry of
    // its own for that root lets the test see that an installation for the user wrote nothing for
    // the machine.
    const PrivateRegistry machine(HKEY_CLASSES_ROOT);
    const Station station;
    const std::wstring userClasses = L"Software\\Classes\\";

    ASSERT_EQ(station.module.Call("DllInstall", TRUE, L"user"), S_OK);
    for (const wchar_t* key : {kCaptureServerKey, kPlayoutServerKey}) {
        EXPECT_TRUE(ReadText(HKEY_CURRENT_USER, userClasses + key).ends_with(Module::kName));
        EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, key), L"");
    }
    ASSERT_EQ(station.module.Call("DllInstall", FALSE, L"user"), S_OK);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, userClasses + kCaptureServerKey), L"");
}

// The playout class's key, which cannot be replaced, makes registration fail after the capture class's was written.
TEST(Dll, RegistrationThatFailsHalfWayAnswersTheFailureAndLeavesNoKey) {
    const PrivateRegistry machine(HKEY_CLASSES_ROOT);
    const Station station;
    const struct {
        const char* call;
        HKEY root;
        std::wstring classes;
    } cases[] = {
        {"DllRegisterServer", HKEY_CLASSES_ROOT, L""},
        // Last, since it makes every later registration one for the user.
        {"DllInstall", HKEY_CURRENT_USER, L"Software\\Classes\\"},
    };
    for (const auto& [call, root, classes] : cases) {
        SCOPED_TRACE(call);
        const LockedKey locked(root, classes + kPlayoutClassKey);
        // The comparison is by text, through string_view, because two const char pointers would
        // compare their addresses.
        const HRESULT result = call == std::string_view("DllInstall") ? station.module.Call(call, TRUE, L"user")
                                                                      : station.module.Call(call);
        EXPECT_EQ(result, E_ACCESSDENIED);
        // The playout key still exists here, as the lock made it itself. The capture key is the
        // one that shows whether the half-done registration was taken back.
        EXPECT_FALSE(KeyExists(root, classes + kCaptureClassKey));
    }
}

TEST(Dll, AggregatedObjectsTakeOnTheOuterIdentity) {
    const Station station;
    for (const CLSID& id : kClasses) {
        Outer outer;
        ASSERT_EQ(station.module.Create(id, outer.inner, &outer), S_OK);
        {
            const auto props = Need<IKXProps>(&outer);
            // One reference is the stack's and one is held by props: the inner interface passed
            // its AddRef on to the outer object.
            EXPECT_EQ(outer.references, 2U);
            EXPECT_TRUE(IsSameObject(props.Get(), &outer));
            EXPECT_EQ(station.module.Call("DllCanUnloadNow"), S_FALSE);
        }
        // Releasing the inner object must leave the outer count at 1. A reference that the inner
        // object kept on its outer would show here as 2.
        outer.inner.Release();
        EXPECT_EQ(outer.references, 1U);
    }
}

TEST(Dll, MakesNoObjectWithoutABoardOrOfAnUnknownClass) {
    const Station station(Clock::Stepped, DEVICE_ID_CORVID88, 0);
    CComPtr<IUnknown> object;
    for (const CLSID& id : kClasses) EXPECT_EQ(station.module.Create(id, object), kNoDevice);
    // An unknown class is refused as such even with no board present, so the two failures stay
    // distinguishable.
    EXPECT_EQ(station.module.Create(CLSID_KXRuntime, object), CLASS_E_CLASSNOTAVAILABLE);
}

// The runtime is looked for beside the module, which is alone here; the log library is found beside the program. The
// test's own runtime makes the frames that are put.
TEST(Dll, AnswersThatTheRuntimeIsMissingAndLogsOnceWhereItLooked) {
    const LogFiles log;
    const SimRuntime runtime;
    const TempFolder alone;
    // The folder is declared before the module's scope and so outlives it; a loaded DLL's file
    // cannot be deleted.
    std::filesystem::copy_file(Module::kName, alone.Path() / Module::kName);
    Rig rig;
    AddOwnBoards(rig, DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
    {
        const Module module(alone.Path() / Module::kName);
        Capture capture(module, NTV2_CHANNEL1);
        EXPECT_EQ(capture.Start(), S_OK);
        ASSERT_TRUE(rig.StepWhenWaiting(NTV2_CHANNEL1, 4));
        // Three gets fail alike, and two puts below fail for the same reason, yet a single log
        // line is expected for all five.
        for (int get = 0; get < 3; ++get) {
            CComPtr<IKXFrame> frame;
            EXPECT_EQ(capture.As<IKXSource_I>()->SourceFrameGetEx(nullptr, frame.Put(), 0, nullptr),
                      CO_E_CLASS_CREATE_FAILED);
        }
        EXPECT_EQ(capture.Close(), S_OK);

        const Playout playout(module, NTV2_CHANNEL2);
        const CComPtr<IKXFrame> foreign = runtime.MakeFrame(eMVF_PAL);
        runtime.MakeForeign(foreign.Get());
        EXPECT_EQ(playout.Put(nullptr), E_POINTER);
        EXPECT_EQ(playout.Put(foreign.Get()), CO_E_CLASS_CREATE_FAILED);
        EXPECT_EQ(playout.Put(runtime.MakeFrame(eMVF_PAL, kFourCC_I420).Get()), CO_E_CLASS_CREATE_FAILED);
        EXPECT_EQ(playout.Put(runtime.MakeFrame(eMVF_PAL).Get()), S_OK) << "a frame of this process needs no runtime";
    }
    const std::vector<LogLine> missing = log.Lines("RUNTIME NOT FOUND");
    ASSERT_EQ(missing.size(), 1U) << log.Text();
    EXPECT_EQ(missing[0].level, 4);
    // Appending an empty path adds the trailing separator, so that the file names can follow
    // directly.
    const std::string folder = (alone.Path() / "").string();
    EXPECT_NE(missing[0].message.find(folder + "quintara.runtime.dll, " + folder + "quintara.runtime*.dll"),
              std::string::npos)
        << missing[0].message;
    EXPECT_FALSE(log.Contains("cpMFFrame")) << log.Text();
}

// The objects end with this function, without a Close, and the external reference is not given
// back here. The caller then expects the module to be free to unload all the same.
void UseBothObjects(const Module& _module, Rig& _rig, const SimRuntime& _runtime) {
    Capture capture(_module, NTV2_CHANNEL1);
    ASSERT_EQ(capture.Start(), S_OK);
    ASSERT_EQ(capture.As<IKXSource_I>()->ExternalAddRef(GetCurrentProcessId()), S_OK);
    const Playout playout(_module, NTV2_CHANNEL2);
    ASSERT_EQ(playout.Put(_runtime.MakeFrame(eMVF_PAL).Get()), S_OK);
    // The capture sets its board up on its thread, beside the playout's start, and waits for interrupts as it does.
    EXPECT_NO_THROW(StepToAFrame(_rig, NTV2_CHANNEL1, capture));
}

TEST(Dll, IsReallyGoneAfterEachFree) {
    const PrivateRegistry registry;
    const SimRuntime runtime;
    Rig rig;
    AddOwnBoards(rig, DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {NTV2_FORMAT_625_5000});

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);  // the first starts a thread of the test framework's
        // Counted before the log and the module exist, so that threads started in this round stand
        // out against it.
        const int threads = ThreadCount();
        // Odd rounds use the objects and rounds from 4 on keep a log: round 2 has neither, round 3
        // objects, round 4 a log and round 5 both.
        const bool withObjects = (round & 1) != 0;
        std::optional<LogFiles> log;
        if (round >= 4) log.emplace();
        {
            const Module module;
            if (withObjects) UseBothObjects(module, rig, runtime);
            EXPECT_EQ(module.Call("DllCanUnloadNow"), S_OK);
        }
        // GetModuleHandleW adds no reference, so null here means that the DLL has really been
        // unmapped.
        EXPECT_EQ(GetModuleHandleW(Module::kName), nullptr);
        // A thread may take a moment to vanish from the snapshot after its work is done, hence the
        // waiting. Fewer threads than before are fine, as an older one may have ended meanwhile.
        EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }));
        EXPECT_EQ(runtime.FactoriesAlive(), 0);
        EXPECT_EQ(runtime.FramesAlive(), 0);
        if (log) {
            EXPECT_EQ(log->Contains("FORMAT & INPUT DETECTED"), withObjects);
        }
    }
}

}  // namespace
}  // namespace kx::test
