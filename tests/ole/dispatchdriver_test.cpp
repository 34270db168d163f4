/*
 * Tests COleDispatchDriver against FakeServer, an IDispatch that records each Invoke's arguments
 * as text and answers with a chosen HRESULT, exception description or child object. It also tests
 * the ProgID registry behind CreateDispatch and the per-thread CoInitialize results. FakeServer's
 * reference count is a plain counter that starts at 1 and is never freed, so tests read it to see
 * exactly when the driver calls AddRef and Release. The Registry fixture initialises the test
 * thread and registers "Test.Server" with a factory that hands out the fixture's server with one
 * added reference, then unregisters it in TearDown.
 */
#include "ole/afxdisp.h"
#include "ole/progid.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Records each call as the server sees it and answers as told.
struct FakeServer : IDispatch {
    // Starts at 1 for the test that owns the object; Release only decrements and never deletes,
    // because every FakeServer lives on the stack.
    ULONG references = 1;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    struct Call {
        DISPID id;
        WORD flags;
        std::vector<std::string> rgvarg; // as received: last argument first
        std::vector<DISPID> named;
    };
    std::vector<Call> calls;
    HRESULT answer = S_OK;
    std::string description;
    IDispatch *child = nullptr;

    // Turns an argument into "type:value" text so a whole argument list compares as strings;
    // unlisted types become "vt" followed by their number.
    static std::string Describe(const VARIANT &v)
    {
        switch (v.vt) {
        case VT_I4:
            return "I4:" + std::to_string(v.lVal);
        case VT_I2:
            return "I2:" + std::to_string(v.iVal);
        case VT_R8:
            return "R8:" + std::to_string(v.dblVal);
        case VT_BOOL:
            return "BOOL:" + std::to_string(v.boolVal);
        case VT_BSTR:
            return "BSTR:" + BstrToAnsi(v.bstrVal);
        case VT_ERROR:
            return "ERROR:" + std::to_string(v.scode);
        default:
            return "vt" + std::to_string(v.vt);
        }
    }

    // The call is recorded before the answer is chosen, so failing calls show up in calls as well.
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception, UINT *) override
    {
        Call call{id, flags, {}, {}};
        for (UINT i = 0; i < params->cArgs; ++i)
            call.rgvarg.push_back(Describe(params->rgvarg[i]));
        for (UINT i = 0; i < params->cNamedArgs; ++i)
            call.named.push_back(params->rgdispidNamedArgs[i]);
        calls.push_back(call);
        // Only DISP_E_EXCEPTION fills the EXCEPINFO, with the set description, source "Fake" and
        // scode E_INVALIDARG.
        if (answer == DISP_E_EXCEPTION) {
            exception->bstrDescription = SysAllocStringFromAnsi(description.c_str());
            exception->bstrSource = SysAllocStringFromAnsi("Fake");
            exception->scode = E_INVALIDARG;
        }
        if (FAILED(answer))
            return answer;
        // The child gets an AddRef before it is handed out, so the caller receives a reference of
        // its own.
        if (child && result) {
            child->AddRef();
            result->vt = VT_DISPATCH;
            result->pdispVal = child;
        }
        return S_OK;
    }
};

class DispatchDriver : public ::testing::Test {
protected:
    FakeServer server;
};

TEST_F(DispatchDriver, ArgumentsArriveInReverseWithThePutValueNamed)
{
    // With FALSE the driver does not release the server, which keeps the fixture's count at 1.
    COleDispatchDriver driver(&server, FALSE);
    COleVariant row(7L), column(2L), value("1310nm");
    // The concatenated VTS_ codes describe the variadic arguments one by one, in the order they
    // are passed.
    static const BYTE params[] = VTS_VARIANT VTS_VARIANT VTS_VARIANT;
    driver.InvokeHelper(0xAA, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &row, &column, &value);

    ASSERT_EQ(server.calls.size(), 1u);
    const FakeServer::Call &call = server.calls[0];
    EXPECT_EQ(call.id, 0xAA);
    EXPECT_EQ(call.flags, DISPATCH_PROPERTYPUT);
    // The value goes first and the row last, and the put value is the one named
    // DISPID_PROPERTYPUT.
    EXPECT_EQ(call.rgvarg, (std::vector<std::string>{"BSTR:1310nm", "I4:2", "I4:7"}));
    EXPECT_EQ(call.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
}

TEST_F(DispatchDriver, ScalarParameterTypesBecomeVariants)
{
    COleDispatchDriver driver(&server, FALSE);
    static const BYTE params[] = VTS_BOOL VTS_I4 VTS_BSTR VTS_R8 VTS_I2;
    // TRUE, 2L, the text, 18.0 and 3 are matched in order to BOOL, I4, BSTR, R8 and I2.
    driver.InvokeHelper(0x42B, DISPATCH_METHOD, VT_EMPTY, nullptr, params, TRUE, 2L, "日期/时间", 18.0, 3);
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0].rgvarg,
              (std::vector<std::string>{"I2:3", "R8:18.000000", "BSTR:日期/时间", "I4:2", "BOOL:-1"}));
    EXPECT_TRUE(server.calls[0].named.empty());
}

TEST_F(DispatchDriver, ReturnedObjectCarriesOneReferenceForTheCaller)
{
    FakeServer child;
    server.child = &child;
    COleDispatchDriver driver(&server, FALSE);
    LPDISPATCH got = nullptr;
    driver.InvokeHelper(0x23C, DISPATCH_PROPERTYGET, VT_DISPATCH, &got, nullptr);
    EXPECT_EQ(got, &child);
    // The count is 2: the child's own 1 plus the reference Invoke added for the caller.
    EXPECT_EQ(child.references, 2u);
    {
        // The holder releases on destruction by default, which returns the caller's reference and
        // brings the count back to 1.
        COleDispatchDriver holder(got);
    }
    EXPECT_EQ(child.references, 1u);
}

TEST_F(DispatchDriver, ServerDescribedFailureRaisesTheDispatchException)
{
    server.answer = DISP_E_EXCEPTION;
    server.description = "Unable to set the ColumnWidth property of the Range class";
    COleDispatchDriver driver(&server, FALSE);
    COleVariant width(13L);
    static const BYTE params[] = VTS_VARIANT;
    try {
        driver.InvokeHelper(0xF2, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &width);
        FAIL() << "no exception";
    } catch (const COleDispatchException &e) {
        EXPECT_EQ(e.m_strDescription, server.description);
        // what() gives the same description text as m_strDescription.
        EXPECT_STREQ(e.what(), server.description.c_str());
        EXPECT_EQ(e.m_strSource, "Fake");
        EXPECT_EQ(e.m_scError, E_INVALIDARG);
    }
}

TEST_F(DispatchDriver, OtherFailuresRaiseTheOleExceptionWithTheirCode)
{
    server.answer = DISP_E_MEMBERNOTFOUND;
    COleDispatchDriver driver(&server, FALSE);
    try {
        driver.InvokeHelper(0x999, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const COleException &e) {
        EXPECT_EQ(e.m_sc, DISP_E_MEMBERNOTFOUND);
    }
    // A default driver holds no dispatch pointer, so InvokeHelper throws COleException without
    // reaching any server.
    COleDispatchDriver empty;
    EXPECT_THROW(empty.InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr), COleException);
}

TEST_F(DispatchDriver, ReferenceIsReleasedWhenReplacedOrDestroyed)
{
    FakeServer other;
    // This reference is the one the driver takes over, so the count is 2 before the driver is
    // built.
    server.AddRef();
    {
        COleDispatchDriver driver(&server);
        // The copy adds its own reference: 3.
        COleDispatchDriver copy(driver);
        EXPECT_EQ(server.references, 3u);
        other.AddRef();
        // Assigning a pointer releases the old one (3 to 2) and adds none for the new one, which
        // is why other was AddRef'd just before.
        copy = &other; // takes over the reference just added
        EXPECT_EQ(server.references, 2u);
        other.AddRef();
        // AttachDispatch also releases the old pointer (2 to 1) and takes over without AddRef, so
        // other is at 1 + 2 = 3.
        driver.AttachDispatch(&other);
        EXPECT_EQ(server.references, 1u);
        EXPECT_EQ(other.references, 3u);
        // A move hands the pointer over without touching the count and leaves the source holding
        // null.
        COleDispatchDriver moved(std::move(driver));
        EXPECT_EQ(driver.m_lpDispatch, nullptr);
        EXPECT_EQ(other.references, 3u);
    }
    // Leaving the scope releases copy's and moved's references on other (3 to 1); the moved-from
    // driver has nothing to release.
    EXPECT_EQ(other.references, 1u);
    EXPECT_EQ(server.references, 1u);
}

TEST_F(DispatchDriver, NotAutoReleasedReferenceIsLeftAlone)
{
    {
        COleDispatchDriver driver;
        // Attached with FALSE, ReleaseDispatch only clears the pointer, so the count stays 1.
        driver.AttachDispatch(&server, FALSE);
        driver.ReleaseDispatch();
        EXPECT_EQ(driver.m_lpDispatch, nullptr);
    }
    EXPECT_EQ(server.references, 1u);
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateDispatch needs the calling thread to be initialised first.
        CoInitialize(nullptr);
        // Each creation adds a reference that the caller then owns.
        OleRegisterServer("Test.Server", [this](LPDISPATCH *object) {
            server.AddRef();
            *object = &server;
            return S_OK;
        });
    }
    void TearDown() override { OleUnregisterServer("Test.Server"); }

    FakeServer server;
};

TEST_F(Registry, CreateDispatchFindsTheServerWhateverTheLetterCase)
{
    {
        COleDispatchDriver driver;
        // The ProgID is found whatever its letter case.
        ASSERT_TRUE(driver.CreateDispatch("test.SERVER"));
        EXPECT_EQ(driver.m_lpDispatch, &server);
        EXPECT_EQ(server.references, 2u);
        // The held object is released before the new one is stored, so the count is 1 + 1 again
        // rather than 3.
        ASSERT_TRUE(driver.CreateDispatch("Test.Server")); // releases the first
        EXPECT_EQ(server.references, 2u);
    }
    EXPECT_EQ(server.references, 1u);
}

TEST_F(Registry, CreateDispatchFailsForUnknownProgIdsAndFailingServers)
{
    COleDispatchDriver driver;
    COleException error;
    // An unknown ProgID reports CO_E_CLASSSTRING through error and leaves the pointer null.
    EXPECT_FALSE(driver.CreateDispatch("No.Such.Server", &error));
    EXPECT_EQ(error.m_sc, CO_E_CLASSSTRING);
    EXPECT_EQ(driver.m_lpDispatch, nullptr);

    // Registering the same ProgID again replaces the factory, and its failure code comes back
    // unchanged.
    OleRegisterServer("Test.Server", [](LPDISPATCH *) { return CO_E_SERVER_EXEC_FAILURE; });
    EXPECT_FALSE(driver.CreateDispatch("Test.Server", &error));
    EXPECT_EQ(error.m_sc, CO_E_SERVER_EXEC_FAILURE);
}

TEST_F(Registry, CreateDispatchNeedsCoInitializeOnTheCallingThread)
{
    SCODE code = S_OK;
    BOOL created = TRUE;
    // This fresh thread never called CoInitialize, so CreateDispatch fails with
    // CO_E_NOTINITIALIZED.
    std::thread([&] {
        COleDispatchDriver driver;
        COleException error;
        created = driver.CreateDispatch("Test.Server", &error);
        code = error.m_sc;
    }).join();
    EXPECT_FALSE(created);
    EXPECT_EQ(code, CO_E_NOTINITIALIZED);
}

// The program enables the control container as it starts: every registered
// server that has a warm-up gets ready then, once each, and none is started.
// A server registered again warms up as its new registration says.
TEST_F(Registry, EnablingTheControlContainerWarmsUpTheServersWithoutStartingThem)
{
    int starts = 0;
    int warmed = 0;
    int replacedWarmUps = 0;
    // The factory counts starts and fails; starts staying 0 shows that the warm-up creates
    // nothing.
    const auto count = [&starts](LPDISPATCH *) {
        ++starts;
        return E_FAIL;
    };
    OleRegisterServer("Test.Warm", count, [&] { ++warmed; });
    OleRegisterServer("Test.Replaced", count, [&] { ++replacedWarmUps; });
    // The re-registration under another letter case has no warm-up, so the first registration's
    // warm-up never runs.
    OleRegisterServer("test.REPLACED", count);
    AfxEnableControlContainer();
    OleUnregisterServer("Test.Warm");
    OleUnregisterServer("Test.Replaced");
    EXPECT_EQ(warmed, 1);
    EXPECT_EQ(replacedWarmUps, 0);
    EXPECT_EQ(starts, 0);
    // The fixture's "Test.Server" was not created either: its count is still 1.
    EXPECT_EQ(server.references, 1u);
}

TEST(CoInitialize, ResultsAndTheTestSeam)
{
    std::thread([] {
        // A non-null reserved argument is refused with E_INVALIDARG and leaves the thread
        // uninitialised.
        EXPECT_EQ(CoInitialize(reinterpret_cast<LPVOID>(1)), E_INVALIDARG);
        EXPECT_FALSE(OleIsThreadInitialized());
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // A second successful call on the same thread gives S_FALSE.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    }).join();
    std::thread([] {
        // The seam makes the next CoInitialize report the given code; it is set back to S_OK
        // before the later call.
        OleSetCoInitializeResultForTesting(E_INVALIDARG);
        EXPECT_EQ(CoInitialize(nullptr), E_INVALIDARG);
        OleSetCoInitializeResultForTesting(S_OK);
        // The thread was initialised all the same, so the report can go on.
        EXPECT_TRUE(OleIsThreadInitialized());
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    }).join();
}

} // namespace
