// A stand-in for quelt-xlsread that misbehaves as QUELT_FAKE_XLSREAD says:
// "crash" writes the start of a sound reply and dies, "hang" never ends,
// "reply" writes QUELT_FAKE_XLSREAD_REPLY and exits with
// QUELT_FAKE_XLSREAD_EXIT (0 when unset).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main()
{
    const char *mode = std::getenv("QUELT_FAKE_XLSREAD");
    if (!mode)
        return 2;
    if (std::strcmp(mode, "crash") == 0) {
        std::fputs("quelt-xlsread 1\nsheets 1\nname Sheet1\nsheet 0 2 1\ncell 1 1 s a\n", stdout);
        std::fflush(stdout);
        std::raise(SIGSEGV);
    }
    if (std::strcmp(mode, "hang") == 0) {
        std::fputs("quelt-xlsread 1\n", stdout);
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (std::strcmp(mode, "reply") == 0) {
        const char *reply = std::getenv("QUELT_FAKE_XLSREAD_REPLY");
        std::fputs(reply ? reply : "", stdout);
        const char *code = std::getenv("QUELT_FAKE_XLSREAD_EXIT");
        return code ? std::atoi(code) : 0;
    }
    return 2;
}
