// Writes the first N results of the C library's rand() in a process that
// never calls srand, as raw ints on standard output: the reference the
// engine's generator is compared with.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const long count = std::atol(argv[1]);
    for (long i = 0; i < count; i++)
    {
        const int value = std::rand();
        if (std::fwrite(&value, sizeof value, 1, stdout) != 1)
            return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
