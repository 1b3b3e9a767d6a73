// A library for LD_PRELOAD that does what some libraries do when they are
// loaded: it starts the C library's rand() over from a value of its own and
// draws from it, before the program's main runs. It says so on stderr, so a
// test can tell that it was loaded.
#include <cstdio>
#include <cstdlib>

namespace
{
struct StartRandOver
{
    StartRandOver()
    {
        std::srand(4242);
        std::rand();
        std::fputs("srand_on_load: srand(4242)\n", stderr);
    }
};

const StartRandOver startRandOver;
} // namespace
