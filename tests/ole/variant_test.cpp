/*
 * Tests COleVariant. Its constructors give C++ values or an explicit VT code their automation
 * type, copies own a separate BSTR, and moves leave the source VT_EMPTY. CountedDispatch, a
 * counter that never frees, shows how copies and VariantClear change the references held on an
 * IDispatch value.
 */
#include "ole/olevariant.h"

#include "ole/dispatch.h"

#include <gtest/gtest.h>

namespace {

// Counts references; Invoke is never called here.
struct CountedDispatch : IDispatch {
    // Starts at 1 for the stack owner; Release only decrements.
    ULONG references = 1;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT Invoke(DISPID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override { return E_NOTIMPL; }
};

TEST(OleVariant, ConstructorsGiveTheAutomationTypes)
{
    COleVariant number(static_cast<long>(13));
    EXPECT_EQ(number.vt, VT_I4);
    EXPECT_EQ(number.lVal, 13);

    COleVariant negative(-4108L);
    EXPECT_EQ(negative.vt, VT_I4);
    EXPECT_EQ(negative.lVal, -4108);

    // With VT_ERROR the long is stored as the scode.
    COleVariant omitted(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);
    EXPECT_EQ(omitted.vt, VT_ERROR);
    EXPECT_EQ(omitted.scode, DISP_E_PARAMNOTFOUND);

    // 1 with VT_BOOL becomes VARIANT_TRUE, not 1.
    COleVariant flag(1L, VT_BOOL);
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);

    COleVariant small(static_cast<short>(1));
    EXPECT_EQ(small.vt, VT_I2);

    COleVariant real(18.5);
    EXPECT_EQ(real.vt, VT_R8);
    EXPECT_EQ(real.dblVal, 18.5);

    COleVariant text("公司名称:");
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(BstrToAnsi(text.bstrVal), "公司名称:");

    COleVariant empty;
    EXPECT_EQ(empty.vt, VT_EMPTY);
}

TEST(OleVariant, CopiesOwnTheirTextAndMovesLeaveTheSourceEmpty)
{
    COleVariant original("a1");
    COleVariant copy(original);
    // Each copy allocates its own BSTR, so reassigning original leaves the copy's "a1" untouched.
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    EXPECT_EQ(BstrToAnsi(copy.bstrVal), "a1");
    original = COleVariant("b2");
    EXPECT_EQ(BstrToAnsi(copy.bstrVal), "a1");

    COleVariant moved(std::move(original));
    EXPECT_EQ(original.vt, VT_EMPTY);
    EXPECT_EQ(BstrToAnsi(moved.bstrVal), "b2");
}

TEST(OleVariant, DispatchValuesHoldAReference)
{
    CountedDispatch object;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    // The reference v holds brings the count to 2.
    object.AddRef();
    {
        // Copying from a VARIANT adds a reference (3), and destroying the copy gives it back (2).
        COleVariant copy(v);
        EXPECT_EQ(object.references, 3u);
    }
    EXPECT_EQ(object.references, 2u);
    // VariantClear releases v's reference and resets its type to VT_EMPTY.
    VariantClear(&v);
    EXPECT_EQ(object.references, 1u);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

} // namespace
