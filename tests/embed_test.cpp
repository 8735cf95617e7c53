// The entry point called on an interpreter created here, with Tcl linked in.

#include <gtest/gtest.h>
#include <tcl.h>

#include <limits.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "command/command.h"


extern "C" int Duzeror_Init(Tcl_Interp *interp);
extern "C" int Duzeror_SafeInit(Tcl_Interp *interp);
// The stub table the package calls through (the test itself calls Tcl
// directly).
extern "C" const TclStubs *tclStubsPtr;

namespace {

// Tcl wants to know its executable before the first interpreter (Tcl 9
// sets up its encodings there).
class TclProcess : public ::testing::Environment {
public:
    void SetUp() override { Tcl_FindExecutable(nullptr); }
};
const ::testing::Environment *const tclProcess =
    ::testing::AddGlobalTestEnvironment(new TclProcess);

// Tcl 8.7 and 9 name it Tcl_CreateChild; Tcl 8.6 and older Tcl_CreateSlave.
Tcl_Interp *CreateChild(Tcl_Interp *interp, const char *name, int isSafe)
{
#if TCL_MAJOR_VERSION > 8 || (TCL_MAJOR_VERSION == 8 && TCL_MINOR_VERSION >= 7)
    return Tcl_CreateChild(interp, name, isSafe);
#else
    return Tcl_CreateSlave(interp, name, isSafe);
#endif
}

class Embedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        ASSERT_NE(interp, nullptr);
    }
    void TearDown() override { Tcl_DeleteInterp(interp); }

    std::string Eval(const char *script, int want = TCL_OK)
    {
        int rc = Tcl_Eval(interp, script);
        std::string result = Tcl_GetStringResult(interp);
        EXPECT_EQ(rc, want) << script << " -> " << result;
        return result;
    }

    Tcl_Interp *interp = nullptr;
};

TEST_F(Embedded, InitTwiceGivesOneCommand)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    EXPECT_EQ(Eval("llength [info commands zorbe]"), "1");
    EXPECT_EQ(Eval("package present duZeror"), "1.0");
    EXPECT_EQ(Eval("zorbe 1 + 1"), "2");
    EXPECT_EQ(Eval("zorbe {( 1 + 2 ) * 3}"), "9");
}

TEST_F(Embedded, OtherVersionAlreadyProvided)
{
    Eval("package provide duZeror 2.0");
    EXPECT_EQ(Duzeror_Init(interp), TCL_ERROR);
    EXPECT_NE(std::string(Tcl_GetStringResult(interp)).find("conflicting versions"),
              std::string::npos) << Tcl_GetStringResult(interp);
    // The command was registered before the provide failed.
    EXPECT_EQ(Eval("zorbe 2 < 3"), "1");
}

TEST_F(Embedded, SafeInterpreter)
{
    Tcl_Interp *safe = CreateChild(interp, "s", 1);
    ASSERT_NE(safe, nullptr);
    ASSERT_EQ(Duzeror_SafeInit(safe), TCL_OK) << Tcl_GetStringResult(safe);
    EXPECT_EQ(Eval("s eval {zorbe 12 * -3}"), "-36");
    EXPECT_EQ(Eval("s issafe"), "1");
}

// Bytes that are not UTF-8 can reach the command from C.  Tcl hands them out
// as they are, and a message quotes them unchanged, whatever the Tcl.
TEST_F(Embedded, MessagesQuoteTheWordsBytes)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    const std::string word = "\x80\xff" "7";
    struct Case {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"zorbe", word, "+", "1"}, "Syntax error in expression '" + word + " + 1'"},
        {{"zorbe", "1", "/", word}, "Syntax error in expression '1 / " + word + "'"},
        {{"zorbe", "1 * " + word}, "Syntax error in expression '1 * " + word + "'"},
    };
    for (const Case &c : cases) {
        std::vector<Tcl_Obj *> objv;
        for (const std::string &w : c.words) {
            objv.push_back(Tcl_NewStringObj(w.data(), (int) w.size()));
            Tcl_IncrRefCount(objv.back());
        }
        EXPECT_EQ(Tcl_EvalObjv(interp, (int) objv.size(), objv.data(), 0), TCL_ERROR);
        EXPECT_EQ(std::string(Tcl_GetString(Tcl_GetObjResult(interp))), c.message);
        for (Tcl_Obj *obj : objv) {
            Tcl_DecrRefCount(obj);
        }
    }
}

// Raw NUL bytes, which C can put into a value on any Tcl: the value is all
// of its bytes, so it is not a number, and an element is an operator or a
// parenthesis only when its bytes are exactly that.
TEST_F(Embedded, RawNulBytes)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    auto obj = [](const std::string &s) { return Tcl_NewStringObj(s.data(), (int) s.size()); };
    auto list = [&](std::vector<std::string> elems) {
        Tcl_Obj *l = Tcl_NewObj();
        for (const std::string &e : elems) {
            Tcl_ListObjAppendElement(NULL, l, obj(e));
        }
        return l;
    };
    auto run = [&](std::vector<Tcl_Obj *> objv, std::string *out) {
        objv.insert(objv.begin(), Tcl_NewStringObj("zorbe", -1));
        for (Tcl_Obj *o : objv) {
            Tcl_IncrRefCount(o);
        }
        int rc = Tcl_EvalObjv(interp, (int) objv.size(), objv.data(), 0);
        Tcl_Size len;
        const char *s = Tcl_GetStringFromObj(Tcl_GetObjResult(interp), &len);
        *out = std::string(s, (size_t) len);
        for (Tcl_Obj *o : objv) {
            Tcl_DecrRefCount(o);
        }
        return rc;
    };
    const std::string nul(1, '\0');
    std::string got;
    for (const std::string &v : {"12" + nul + "junk", "5" + nul, nul + "7", std::string(1022, '9') + nul}) {
        EXPECT_EQ(run({obj(v), obj("+"), obj("1")}, &got), TCL_ERROR);
        EXPECT_EQ(got, "Syntax error in expression '" + v + " + 1'");
    }
    // Operators and parentheses followed by a NUL are values.
    for (const std::vector<std::string> &elems : std::vector<std::vector<std::string>>{
             {"3", "+" + nul + "x", "4"}, {"(", "5", ")" + nul}, {"(" + nul, "5", ")"}}) {
        Tcl_Obj *e = list(elems);
        Tcl_IncrRefCount(e);
        Tcl_Size len;
        const char *s = Tcl_GetStringFromObj(e, &len);
        std::string text(s, (size_t) len);
        EXPECT_EQ(run({e}, &got), TCL_ERROR) << text;
        EXPECT_EQ(got, "Syntax error in expression '" + text + "'");
        Tcl_DecrRefCount(e);
    }
    // A lone such element comes back as the one element of the answer.
    Tcl_Obj *lone = list({"(", "*" + nul, ")"});
    Tcl_Obj *want = list({"*" + nul});
    Tcl_IncrRefCount(want);
    Tcl_Size len;
    const char *s = Tcl_GetStringFromObj(want, &len);
    EXPECT_EQ(run({lone}, &got), TCL_OK);
    EXPECT_EQ(got, std::string(s, (size_t) len));
    Tcl_DecrRefCount(want);
}

// The library linked here is the Tcl of the headers the package was built
// against, so this is the Tcl whose stub table Duzeror_Init binds.
TEST_F(Embedded, RunsOnTheTclOfItsHeaders)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    EXPECT_EQ(Eval("info tclversion"), TCL_VERSION);
    EXPECT_EQ(Eval("zorbe [string repeat 9 40] * -[string repeat 9 40]"),
              Eval("expr {[string repeat 9 40] * -[string repeat 9 40]}"));
}

// A long expression asks the interpreter whether to stop only through the
// stub entries that the Tcl behind the stub table has: limits from 8.5 on,
// cancellation from 8.6 on.  A copy of the table that tells an older
// version, with those entries replaced by counters, shows which are
// reached.  (Built against Tcl 9's headers the package serves Tcl 9 only
// and asks no version.)
namespace stubs {

const TclStubs *real;
int major;
int minor;
int limitCalls;
int cancelCalls;
int asyncCalls;

void GetVersion(int *ma, int *mi, int *patch, int *type)
{
    real->tcl_GetVersion(ma, mi, patch, type);
    *ma = major;
    *mi = minor;
}
int LimitReady(Tcl_Interp *interp) { ++limitCalls; return real->tcl_LimitReady(interp); }
int LimitCheck(Tcl_Interp *interp) { ++limitCalls; return real->tcl_LimitCheck(interp); }
int Canceled(Tcl_Interp *interp, int flags) { ++cancelCalls; return real->tcl_Canceled(interp, flags); }
int AsyncReady(void) { ++asyncCalls; return real->tcl_AsyncReady(); }
int AsyncInvoke(Tcl_Interp *interp, int code) { ++asyncCalls; return real->tcl_AsyncInvoke(interp, code); }

}  // namespace stubs

TEST_F(Embedded, InterruptChecksUseOnlyTheRunningTclsEntries)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    // 30,001 elements: a few dozen checks.
    Eval("set e [list 7 {*}[lrepeat 10000 * 3 / 3]]");
    stubs::real = tclStubsPtr;
    TclStubs fake = *tclStubsPtr;
    fake.tcl_GetVersion = stubs::GetVersion;
    fake.tcl_LimitReady = stubs::LimitReady;
    fake.tcl_LimitCheck = stubs::LimitCheck;
    fake.tcl_Canceled = stubs::Canceled;
    fake.tcl_AsyncReady = stubs::AsyncReady;
    fake.tcl_AsyncInvoke = stubs::AsyncInvoke;
    struct Case {
        int major, minor;
        bool limits, cancel;
    } cases[] = {
#if TCL_MAJOR_VERSION < 9
        {8, 2, false, false},
        {8, 4, false, false},
        {8, 5, true, false},
        {8, 6, true, true},
#endif
        {TCL_MAJOR_VERSION, TCL_MINOR_VERSION, true, true},
    };
    for (const Case &c : cases) {
        stubs::major = c.major;
        stubs::minor = c.minor;
        stubs::limitCalls = stubs::cancelCalls = stubs::asyncCalls = 0;
        tclStubsPtr = &fake;
        int rc = Tcl_Eval(interp, "zorbe $e");
        tclStubsPtr = stubs::real;
        EXPECT_EQ(rc, TCL_OK) << Tcl_GetStringResult(interp);
        EXPECT_STREQ(Tcl_GetStringResult(interp), "7");
        EXPECT_EQ(stubs::limitCalls > 0, c.limits) << c.major << "." << c.minor;
        EXPECT_EQ(stubs::cancelCalls > 0, c.cancel) << c.major << "." << c.minor;
        EXPECT_EQ(stubs::asyncCalls > 0, c.cancel) << c.major << "." << c.minor;
    }
}

// Messages past ZorbeMessageMax shorten their long words, so that what Tcl
// adds on the way up still fits in one Tcl value.  The lengths are those of
// words of nearly 2 GB, beyond the memory of a test: the words' bytes are a
// short buffer, of which the plan reads only the first 201.
TEST(MessageMargin, WordsShortenJustPastTheLongestMessage)
{
    const uint64_t max = ZorbeMessageMax();
    const std::string buffer = "x" + std::string(300, 'y');
    const std::string prefix = "Syntax error in expression '";
    struct Case {
        uint64_t word;     // length of the one word between prefix and "'"
        uint64_t length;   // of the message
        bool shortened;
    } cases[] = {
        {1000, prefix.size() + 1000 + 1, false},
        {max - prefix.size() - 1, max, false},
        {max - prefix.size(), prefix.size() + 200 + 3 + 1, true},
#if TCL_MAJOR_VERSION < 9
        {2147483600, prefix.size() + 200 + 3 + 1, true},
        {(uint64_t) INT_MAX, prefix.size() + 200 + 3 + 1, true},
#endif
    };
    for (const Case &c : cases) {
        ZorbeMessagePiece pieces[] = {
            {prefix.data(), (Tcl_Size) prefix.size(), false, false},
            {buffer.data(), (Tcl_Size) c.word, true, false},
            {"'", 1, false, false},
        };
        EXPECT_EQ(ZorbeMessagePlan(pieces, 3), c.length) << c.word;
        EXPECT_EQ(pieces[1].shortened, c.shortened) << c.word;
        EXPECT_FALSE(pieces[0].shortened || pieces[2].shortened);
    }
    // Three words: only those of over 200 bytes are cut.
    ZorbeMessagePiece three[] = {
        {prefix.data(), (Tcl_Size) prefix.size(), false, false},
        {buffer.data(), (Tcl_Size) (max / 2), true, false},
        {" ", 1, false, false},
        {"+", 1, true, false},
        {" ", 1, false, false},
        {buffer.data(), (Tcl_Size) (max / 2), true, false},
        {"'", 1, false, false},
    };
    EXPECT_EQ(ZorbeMessagePlan(three, 7), prefix.size() + 2 * 203 + 4);
    EXPECT_TRUE(three[1].shortened && three[5].shortened);
    EXPECT_FALSE(three[3].shortened);
    EXPECT_EQ(three[3].len, 1);
}

// A list argument too long to quote whole is quoted by the leading bytes of
// the string Tcl would give it, made without that string: here checked
// against that string for elements of every kind of quoting, short and long
// (past 200 bytes), first and not first.  An `around` as large as the
// bound forces the shortened form.
TEST_F(Embedded, ListWithoutItsStringIsQuotedByItsLeadingBytes)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    const std::string y(300, 'y');
    const std::vector<std::string> elems = {
        "abc", "a b", "#a", "{", "}x", "[x]", "\"q", "a\\", "", "$v", "a\nb", "{a}",
        "}{", "x y {z", "\\", "\xc3\xa9 \xc3\xbc", "#", ";",
        "#" + y, y + " {", "{" + y + "}", y + "\\", "x" + std::string(1200, ' '),
        std::string(150, 'a') + "\xc3\xa9\xc3\xa9" + y,
    };
    auto obj = [](const std::string &e) { return Tcl_NewStringObj(e.data(), (Tcl_Size) e.size()); };
    for (size_t i = 0; i < elems.size(); ++i) {
        for (size_t j = 0; j < elems.size(); j += 5) {
            for (bool first : {true, false}) {
                const std::string &a = first ? elems[i] : elems[j];
                const std::string &b = first ? elems[j] : elems[i];
                Tcl_Obj *words[4] = {obj(a), obj("+"), obj(b), obj(y)};
                Tcl_Obj *list = Tcl_NewListObj(4, words);
                Tcl_IncrRefCount(list);
                Tcl_Obj *copy = Tcl_NewListObj(4, words);
                Tcl_Size len;
                const char *text = Tcl_GetStringFromObj(copy, &len);
                Tcl_Size cut = len < 200 ? len : 200;
                while (cut > 0 && cut < len && ((unsigned char) text[cut] & 0xC0) == 0x80) {
                    --cut;
                }
                const std::string want = std::string(text, (size_t) cut) + "...";
                Tcl_Obj *got = ZorbeMessageList(list, (Tcl_Size) ZorbeMessageMax());
                Tcl_IncrRefCount(got);
                EXPECT_EQ(std::string(Tcl_GetString(got)), want) << i << " " << j << " " << first;
                EXPECT_EQ(list->bytes, nullptr) << "the list's own string is not made";
                Tcl_DecrRefCount(got);
                Tcl_DecrRefCount(list);
                Tcl_DecrRefCount(copy);
            }
        }
    }
}

// The margin holds what Tcl adds to errorInfo for an error raised at Tcl's
// default recursion limit, every level quoting a long command from a
// procedure with a long name.
TEST_F(Embedded, MarginHoldsErrorInfoOfTheDeepestCall)
{
    ASSERT_EQ(Duzeror_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    Eval("set name [string repeat p 200]\n"
         "proc $name {depth args} [string map [list PAD [string repeat q 300]] {\n"
         "    if {[info level] < $depth} {\n"
         "        [lindex [info level 0] 0] $depth PAD\n"
         "    }\n"
         "    zorbe 1 / 0\n"
         "}]\n"
         "set depth [expr {[interp recursionlimit {}] - 10}]\n"
         "list [catch {eval [list $name $depth]} msg] $msg");
    Tcl_Size infoLen;
    Tcl_GetStringFromObj(Tcl_GetVar2Ex(interp, "errorInfo", NULL, TCL_GLOBAL_ONLY), &infoLen);
    std::string msg = Eval("set msg");
    EXPECT_EQ(msg, "Division by in expression '1 / 0'");
    EXPECT_GT(infoLen, 990 * 250) << "errorInfo quotes 150 bytes of each level";
#if TCL_MAJOR_VERSION >= 9
    const uint64_t tclMax = (uint64_t) TCL_SIZE_MAX;
#else
    const uint64_t tclMax = (uint64_t) INT_MAX;
#endif
    EXPECT_LE(ZorbeMessageMax() + ((uint64_t) infoLen - msg.size()), tclMax) << infoLen;
}

TEST_F(Embedded, NullInterpreter)
{
    EXPECT_EQ(Duzeror_Init(nullptr), TCL_ERROR);
}

}  // namespace
