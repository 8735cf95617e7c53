// Feeds each input to zorbe twice, as three words (split at the first two
// newlines) and as one expression word, and checks both answers against
// the reference of tests/reference.tcl (Tcl's expr doing the arithmetic),
// plus the shape every answer must have.  An input with a NUL byte is
// checked twice more: once with each NUL in Tcl's own two-byte form, once
// as a raw byte, which C code can hand to Tcl.  Any disagreement aborts
// with the input printed.

#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" int Duzeror_Init(Tcl_Interp *interp);

namespace {

Tcl_Interp *interp;

// The string of an object, every byte of it, NUL bytes included.
std::string Str(Tcl_Obj *obj)
{
    int len;
    const char *s = Tcl_GetStringFromObj(obj, &len);
    return std::string(s, (size_t) len);
}

[[noreturn]] void Fail(const std::string &what, const std::string &input)
{
    std::fprintf(stderr, "zorbe_fuzz: %s\ninput (%zu bytes):", what.c_str(), input.size());
    for (unsigned char c : input) {
        std::fprintf(stderr, " %02x", c);
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

// Runs a command of the given words; returns {code result} as a list
// string, or for a reference procedure (which answers such a pair itself)
// its result.
std::string Run(const std::vector<Tcl_Obj *> &words, bool reference = false)
{
    for (Tcl_Obj *w : words) Tcl_IncrRefCount(w);
    int code = Tcl_EvalObjv(interp, (int) words.size(), const_cast<Tcl_Obj **>(words.data()), 0);
    Tcl_Obj *pair = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(pair);
    Tcl_ListObjAppendElement(nullptr, pair, Tcl_NewIntObj(code));
    Tcl_ListObjAppendElement(nullptr, pair, Tcl_GetObjResult(interp));
    std::string out = reference ? Str(Tcl_GetObjResult(interp)) : Str(pair);
    if (reference && code != TCL_OK) {
        Fail(std::string("the reference failed: ") + Tcl_GetStringResult(interp), "");
    }
    Tcl_DecrRefCount(pair);
    for (Tcl_Obj *w : words) Tcl_DecrRefCount(w);
    Tcl_ResetResult(interp);
    return out;
}

Tcl_Obj *Word(const std::string &s) { return Tcl_NewStringObj(s.data(), (int) s.size()); }

// The input as the bytes of a Tcl string: a NUL as Tcl's own pair C0 80,
// or, with `raw`, as the raw byte that C code may put there.
std::string TclBytes(const uint8_t *data, size_t size, bool raw)
{
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && !raw) {
            s += "\xC0\x80";
        } else {
            s += (char) data[i];
        }
    }
    return s;
}

bool NormalInteger(const std::string &v)
{
    size_t i = (!v.empty() && v[0] == '-') ? 1 : 0;
    if (i < v.size() && v[i] == '0') return v.size() == 1;
    if (i >= v.size() || v[i] < '1' || v[i] > '9') return false;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    return i == v.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void) argc;
    Tcl_FindExecutable((*argv)[0]);
    interp = Tcl_CreateInterp();
    if (Duzeror_Init(interp) != TCL_OK ||
        Tcl_EvalFile(interp, DUZEROR_REFERENCE) != TCL_OK) {
        std::fprintf(stderr, "zorbe_fuzz: set-up failed: %s\n", Tcl_GetStringResult(interp));
        std::exit(1);
    }
    return 0;
}

namespace {

void Check(const std::string &input)
{
    // Three words.
    std::string w[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t nl = i < 2 ? input.find('\n', start) : std::string::npos;
        if (nl == std::string::npos) {
            w[i] = input.substr(std::min(start, input.size()));
            start = input.size() + 1;
        } else {
            w[i] = input.substr(start, nl - start);
            start = nl + 1;
        }
    }
    std::string got = Run({Word("zorbe"), Word(w[0]), Word(w[1]), Word(w[2])});
    std::string want = Run({Word("::ref::zorbe3"), Word(w[0]), Word(w[1]), Word(w[2])}, true);
    if (got != want) {
        Fail("three words: zorbe gave {" + got + "}, the reference {" + want + "}", input);
    }

    // One expression word.
    Tcl_Obj *e = Word(input);
    Tcl_IncrRefCount(e);
    Tcl_Obj *zorbe = Word("zorbe");
    Tcl_IncrRefCount(zorbe);
    Tcl_Obj *cmd[2] = {zorbe, e};
    int code = Tcl_EvalObjv(interp, 2, cmd, 0);
    Tcl_DecrRefCount(zorbe);
    Tcl_Obj *res = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(res);
    Tcl_ResetResult(interp);

    // The shape of the answer, judged without any evaluator.
    const std::string r = Str(res);
    if (code == TCL_OK) {
        int n;
        Tcl_Obj **elems;
        if (Tcl_ListObjGetElements(nullptr, res, &n, &elems) != TCL_OK || n != 1) {
            Fail("expression result is not a one-element list: " + r, input);
        }
        const std::string v = Str(elems[0]);
        bool isElement = false;
        int m;
        Tcl_Obj **inElems;
        if (Tcl_ListObjGetElements(nullptr, e, &m, &inElems) == TCL_OK) {
            for (int i = 0; i < m && !isElement; ++i) {
                isElement = Str(inElems[i]) == v;
            }
        }
        if (!NormalInteger(v) && !isElement) {
            Fail("expression result is neither a number nor an element: " + r, input);
        }
    } else {
        const std::string &msg = r;
        const bool known = msg == "Syntax error in expression '" + input + "'"
                           || msg.rfind("unmatched open ", 0) == 0
                           || msg.rfind("list element in ", 0) == 0;
        if (!known) {
            Fail("expression error is not one of the known messages: " + msg, input);
        }
    }

    // And the exact answer, against the reference evaluator.
    Tcl_Obj *pair = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(pair);
    Tcl_ListObjAppendElement(nullptr, pair, Tcl_NewIntObj(code));
    Tcl_ListObjAppendElement(nullptr, pair, res);
    const std::string gotExpr = Str(pair);
    Tcl_DecrRefCount(pair);
    Tcl_DecrRefCount(res);
    const std::string wantExpr = Run({Word("::ref::zorbeExpr"), e}, true);
    Tcl_DecrRefCount(e);
    if (gotExpr != wantExpr) {
        Fail("expression: zorbe gave {" + gotExpr + "}, the reference {" + wantExpr + "}", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Check(TclBytes(data, size, false));
    if (std::memchr(data, 0, size) != nullptr) {
        Check(TclBytes(data, size, true));
    }
    return 0;
}
