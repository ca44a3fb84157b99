// A C++ host that knows korvel.h and Korvel.lib only, built by each compiler a Windows host may
// be built with: a Microsoft-ABI one (clang-cl and lld-link, as Visual Studio builds it) and
// mingw-w64's GCC and Clang. It needs nothing of a C runtime, so the Microsoft-ABI build links
// no Microsoft library. It runs the sign, check, clear round trip against the simulator's
// built-in field and writes one line per step; a result or text other than expected (texts are
// compared as bytes) fails it. Its entry point is HostMain.
#include "korvel.h"
#include "korvel_build_config.h"

#include "console.h"

namespace {

// Tags of the simulator's built-in field: one there, one not.
const char TAG_ID[] = KORVEL_ACCEPTED_PREFIX "000000000001";
// "Неправильная метка" in Windows-1251: a cleared record is not this tag's.
const char WRONG_TAG_TEXT[] =
    "\xcd\xe5\xef\xf0\xe0\xe2\xe8\xeb\xfc\xed\xe0\xff \xec\xe5\xf2\xea\xe0";
// "Не найдена метка " in Windows-1251, followed by the wanted ID.
const char TAG_NOT_FOUND_TEXT[] = "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xe0 \xec\xe5\xf2\xea\xe0 ";
const char MISSING_ID[] = KORVEL_ACCEPTED_PREFIX "0000000000FF";

bool SameText(const char* a, const char* b) {
    for (; *a != 0 || *b != 0; ++a, ++b) {
        if (*a != *b) {
            return false;
        }
    }
    return true;
}

// The text a writes, then b: the tag-not-found text names the wanted ID.
bool SameTexts(const char* text, const char* a, const char* b) {
    for (; *a != 0; ++a, ++text) {
        if (*text != *a) {
            return false;
        }
    }
    return SameText(text, b);
}

// "/7/YYYY-MM-DD": mark 7 and a date.
bool IsMarkSevenRecord(const char* text) {
    const char pattern[] = "/7/dddd-dd-dd";
    for (const char* p = pattern; *p != 0; ++p, ++text) {
        const bool ok = *p == 'd' ? (*text >= '0' && *text <= '9') : *text == *p;
        if (!ok) {
            return false;
        }
    }
    return *text == 0;
}

struct Host {
    Console console;
    int failures = 0;

    void Step(const char* what, bool ok) {
        console.Write(ok ? "ok   " : "FAIL ");
        console.Write(what);
        console.Write("\n");
        failures += ok ? 0 : 1;
    }

    // GetError appends to what the buffer holds: start from an empty text.
    int LastError(char* buffer) {
        buffer[0] = 0;
        return GetError(buffer);
    }
};

int RoundTrip() {
    Host host;
    char id[sizeof TAG_ID];
    for (unsigned i = 0; i < sizeof TAG_ID; ++i) {
        id[i] = TAG_ID[i];
    }
    char text[128];

    host.Step("OpenReader(3) finds the reader", OpenReader(3) == 1);
    host.Step("WriteTag(id, 7) writes mark 7", WriteTag(id, 7) == 1);
    text[0] = 0;
    host.Step("CheckTag gives /7/ and a date",
              CheckTag(TAG_ID, text) == 1 && IsMarkSevenRecord(text));
    host.Step("ClearSign clears the record", ClearSign(TAG_ID) == 1);
    text[0] = 0;
    host.Step("CheckTag of the cleared tag fails", CheckTag(TAG_ID, text) == 0 && text[0] == 0);
    host.Step("GetError: status 1, \"wrong tag\" in Windows-1251",
              host.LastError(text) == KORVEL_STATUS_SUCCESS && SameText(text, WRONG_TAG_TEXT));
    host.Step("SignTag of a missing tag fails", SignTag(MISSING_ID) == 0);
    host.Step("GetError: status 6, \"tag not found\" and the ID",
              host.LastError(text) == KORVEL_STATUS_TAG_NOT_FOUND &&
                  SameTexts(text, TAG_NOT_FOUND_TEXT, MISSING_ID));
    host.Step("CloseReader", CloseReader() == 1);

    host.console.Write(host.failures == 0 ? "round trip passed\n" : "round trip FAILED\n");
    return host.failures == 0 ? 0 : 1;
}

}  // namespace

extern "C" int HostMain() { return RoundTrip(); }
