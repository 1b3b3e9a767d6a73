// What a remote request may read: only files beneath the roots, opened there
// by the kernel, so that a symlink changed while a set loads cannot lead out.
#include "data/data_roots.h"
#include "data/data_set.h"
#include "set_builder.h"
#include "support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace data_test;
using skyhum::data::DataRoots;
using skyhum_test::TempFolder;

// Points `link` at `target` in one step, as a symlink swapped under a reader
// would be: there is never a moment without it.
void repoint(const std::filesystem::path& link, const std::filesystem::path& target)
{
    const auto next = link.parent_path() / (link.filename().string() + ".next");
    std::filesystem::remove(next);
    std::filesystem::create_symlink(target, next);
    std::filesystem::rename(next, link);
}

skyhum::data::FileGate gateOf(const DataRoots& roots)
{
    return [&roots](const std::filesystem::path& file) { return roots.open(file); };
}

// Which symlinks a root lets through, held still. A relative or absolute
// link to a file inside is followed, since the path is resolved before the
// kernel opens what lies beneath the root; a link out is refused.
TEST(RemoteReads, SymlinksInsideARootAreFollowedAndThoseOutRefused)
{
    const TempFolder root;
    const TempFolder outside;
    root.write("inside.txt", "2 1000\n");
    outside.write("secret.txt", "2 1000\n");
    std::filesystem::create_directory(root.path() / "sub");
    DataRoots roots;
    roots.add(root.path());

    struct Case
    {
        const char* name;
        std::filesystem::path target; // empty: no link, the name is a path of its own
        bool opens;
        bool outside;
    };
    const Case cases[] = {
        {"relative inside", "../inside.txt", true, false},
        {"absolute inside", root.path() / "inside.txt", true, false},
        {"relative out", "../../" + outside.path().filename().string() + "/secret.txt", false, true},
        {"absolute out", outside.path() / "secret.txt", false, true},
        {"dangling inside", "../gone.txt", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto link = root.path() / "sub" / c.name;
        std::filesystem::create_symlink(c.target, link);
        const skyhum::data::OpenedFile opened = roots.open(link);
        EXPECT_EQ(opened.file.isOpen(), c.opens) << opened.problem;
        EXPECT_EQ(opened.outside, c.outside);
        if (c.opens)
        {
            EXPECT_EQ(skyhum::data::readFileBytes(opened, 100).bytes, "2 1000\n");
        }
    }
    EXPECT_TRUE(roots.open(outside.path() / "secret.txt").outside);
    EXPECT_TRUE(roots.open(root.path() / ".." / outside.path().filename() / "secret.txt").outside);
    EXPECT_TRUE(roots.open(root.path() / "gone.txt").missing);
}

// One thread swaps a symlink inside a root between a file inside and files
// outside while loads read through it. Whatever the timing, nothing of the
// files outside reaches a loaded set's values, nor a refusal in either of
// its forms: a load either plays the file inside or is refused.
TEST(RemoteReads, ASymlinkSwappedDuringLoadsNeverLeadsOutside)
{
    const TempFolder root;
    const TempFolder outside;
    constexpr const char* marker = "outsidemarker7f3a";
    constexpr double outsideValue = 7777.25;
    const std::filesystem::path set = root.path() / "set";
    std::filesystem::create_directory(set);
    writeSet(set);
    writeText(root.path() / "inside.txt", table(2, {1000.0, 2000.0}));
    writeText(outside.path() / "values.txt", table(2, {outsideValue, outsideValue}));
    writeText(outside.path() / "quoted.txt", "# " + std::string(marker) + "\n2 1000\n3 " + marker + "\n");
    const auto link = set / "conf1_min.dat";
    std::filesystem::remove(link);
    repoint(link, "../inside.txt");
    DataRoots roots;
    roots.add(root.path());

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::filesystem::path targets[] = {"../inside.txt", outside.path() / "values.txt", "../inside.txt",
                                                 "../../" + outside.path().filename().string() + "/quoted.txt"};
        for (std::size_t i = 0; !stop.load(); i++)
            repoint(link, targets[i % 4]);
    });

    int loaded = 0;
    int refused = 0;
    constexpr int enough = 25;
    for (int load = 0; load < 20000 && (loaded < enough || refused < enough); load++)
    {
        try
        {
            const skyhum::data::DataSet read = skyhum::data::loadDataSet(set, gateOf(roots));
            loaded++;
            ASSERT_EQ(read.files[0].values[2], 1000.0) << "the file inside, and only it";
            ASSERT_EQ(read.files[0].values[3], 2000.0);
        }
        catch (const skyhum::data::DataSetError& error)
        {
            refused++;
            ASSERT_EQ(error.kind(), "not inside an allowed data folder; not read") << error.what();
            ASSERT_EQ(std::string(error.what()).find(marker), std::string::npos);
        }
    }
    stop = true;
    swapper.join();
    // Both ends of the swap were met, or the test proved nothing.
    EXPECT_GE(loaded, enough);
    EXPECT_GE(refused, enough);
}
} // namespace
