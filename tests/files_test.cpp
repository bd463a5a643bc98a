// Line streams and folder operations, each test in a folder of its own.
#include "media/media.h"
#include "media/media_internal.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's own name picks the scratch folder, so no two tests share files, and removing
        // it first clears anything an earlier aborted run left behind.
        UseHeadlessMedia();
        ResetMedia();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(ScratchFolder::Of(std::string("files_") + info->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        ResetMedia();
        // The error_code form of remove_all reports failure instead of throwing, so a folder that
        // cannot be removed never turns TearDown into an exception.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Joins a name under the scratch folder; names with slashes, such as "Files/Setup.ini", give
    // nested paths, whose parent folder must already exist.
    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    // Binary mode and a std::string of explicit length put every byte in the file as given, zero
    // bytes and lone CRs included; the ofstream truncates any earlier content.
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out << bytes;
    }

    // Reads the whole file back raw, with no line handling, so the tests see exactly the bytes the
    // media writers produced.
    std::string ReadBytes(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Reads the way the setup and score readers do: the first line always,
    // then more until the end.
    std::vector<std::string> ReadAllLines(const std::string& name) const {
        std::vector<std::string> lines;
        int stream = OpenRead(PathOf(name));
        // A zero handle means the open failed and gives an empty list; an empty file, by contrast,
        // gives one empty line.
        if (!stream) return lines;
        // The do-while reads once before the first Eof check, which is why an empty file yields
        // {""}; a last line without a line end is still returned, because Eof only turns true
        // after it has been read.
        do lines.push_back(ReadLine(stream));
        while (!Eof(stream));
        CloseStream(stream);
        return lines;
    }

    fs::path folder;
};

// Raw file bytes, and the lines ReadAllLines must return from them.
struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(FilesTest, LinesEndAtLineFeedOrZeroWithCarriageReturnsDropped) {
    // The zero-byte case needs the s suffix, or the literal would stop at the zero; in "stray
    // CRs", CRs are dropped wherever they stand, so "a\r\rb\rc\r\nd" reads as "abc" then "d";
    // "\n\r\n\n" holds three line ends and gives three empty lines, with none after the last.
    const LineCase cases[] = {
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"zero byte", "one\0two"s, {"one", "two"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"empty file", "", {""}},
        {"lone line end", "\r\n", {""}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"stray CRs", "a\r\rb\rc\r\nd", {"abc", "d"}},
        {"Latin-1 bytes", "caf\xE9\r\n\xFF", {"caf\xE9", "\xFF"}},
    };
    // Every case reuses one file name; WriteBytes truncates it, so each case reads only its own
    // bytes.
    for (const LineCase& c : cases) {
        WriteBytes("lines.txt", c.bytes);
        EXPECT_EQ(ReadAllLines("lines.txt"), c.lines) << c.what;
    }
}

TEST_F(FilesTest, ReadingAtTheEndGivesEmptyLines) {
    WriteBytes("one.txt", "only\r\n");
    int stream = OpenRead(PathOf("one.txt"));
    ASSERT_NE(stream, 0);
    EXPECT_FALSE(Eof(stream));
    EXPECT_EQ(ReadLine(stream), "only");
    // Eof is already true once the last line and its CR LF are consumed; this is why ReadAllLines
    // returns a single line here and no trailing empty one.
    EXPECT_TRUE(Eof(stream));
    EXPECT_EQ(ReadLine(stream), "");
    EXPECT_EQ(ReadLine(stream), "");
    EXPECT_TRUE(Eof(stream));
    EXPECT_TRUE(CloseStream(stream));
}

TEST_F(FilesTest, TenMegabyteLineReadsWhole) {
    // 10 * 1024 * 1024 = 10485760 bytes in one line; the 'y' at the midpoint checks that the
    // content, not just the length, comes back whole.
    const size_t size = 10u * 1024u * 1024u;
    std::string big(size, 'x');
    big[size / 2] = 'y';
    WriteBytes("big.txt", big + "\r\nend");
    std::vector<std::string> lines = ReadAllLines("big.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), size);
    // EXPECT_TRUE on == keeps a failure from printing two ten-megabyte strings, which EXPECT_EQ
    // would do.
    EXPECT_TRUE(lines[0] == big);
    EXPECT_EQ(lines[1], "end");
}

TEST_F(FilesTest, WrittenLinesEndWithCarriageReturnLineFeed) {
    // The old content is longer than what follows, so a leftover tail would show if OpenWrite did
    // not truncate.
    WriteBytes("out.txt", "an older and much longer content");
    int stream = OpenWrite(PathOf("out.txt"));
    ASSERT_NE(stream, 0);
    WriteLine(stream, "[Graphics]");
    WriteLine(stream, "");
    WriteLine(stream, "caf\xE9\0z"s);
    EXPECT_TRUE(CloseStream(stream));
    // Each WriteLine appends CR LF and writes an embedded zero as is; reading back then splits
    // "caf\xE9\0z" into two lines at that zero.
    EXPECT_EQ(ReadBytes("out.txt"), "[Graphics]\r\n\r\ncaf\xE9\0z\r\n"s);
    EXPECT_EQ(ReadAllLines("out.txt"), (std::vector<std::string>{"[Graphics]", "", "caf\xE9", "z"}));
}

TEST_F(FilesTest, EmptyAndStaleHandlesDoNothing) {
    WriteBytes("in.txt", "data\r\n");
    int closed = OpenRead(PathOf("in.txt"));
    ASSERT_NE(closed, 0);
    EXPECT_TRUE(CloseStream(closed));
    // Zero, negative, never-issued and already-closed handles all behave alike: reads give "" with
    // Eof true, writes are dropped, and flush and close report false.
    for (int handle : {0, -1, 999, closed}) {
        EXPECT_EQ(ReadLine(handle), "") << handle;
        EXPECT_TRUE(Eof(handle)) << handle;
        WriteLine(handle, "ignored");
        EXPECT_FALSE(FlushStream(handle)) << handle;
        EXPECT_FALSE(CloseStream(handle)) << handle;
    }
    EXPECT_EQ(ReadBytes("in.txt"), "data\r\n");
}

TEST_F(FilesTest, StreamsOnlyGoTheWayTheyWereOpened) {
    WriteBytes("in.txt", "data\r\n");
    int reader = OpenRead(PathOf("in.txt"));
    int writer = OpenWrite(PathOf("out.txt"));
    ASSERT_NE(reader, 0);
    ASSERT_NE(writer, 0);
    EXPECT_NE(reader, writer);
    // A read stream drops writes and a write stream gives nothing to read; the written file exists
    // but stays empty.
    WriteLine(reader, "ignored");
    EXPECT_EQ(ReadLine(writer), "");
    EXPECT_TRUE(Eof(writer));
    EXPECT_EQ(ReadLine(reader), "data");
    EXPECT_TRUE(CloseStream(reader));
    EXPECT_TRUE(CloseStream(writer));
    EXPECT_EQ(ReadBytes("in.txt"), "data\r\n");
    EXPECT_EQ(ReadBytes("out.txt"), "");
}

TEST_F(FilesTest, FreedHandlesAreReused) {
    WriteBytes("in.txt", "x");
    int first = OpenRead(PathOf("in.txt"));
    int second = OpenRead(PathOf("in.txt"));
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    CloseStream(first);
    // Closing frees the handle number, and the next open gets it back, while the second stream
    // stays usable.
    EXPECT_EQ(OpenRead(PathOf("in.txt")), first);
    EXPECT_EQ(ReadLine(second), "x");
}

TEST_F(FilesTest, FailedOpensGiveEmptyHandles) {
    fs::create_directory(folder / "sub");
    EXPECT_EQ(OpenRead(PathOf("missing.txt")), 0);
    // Opens fail with 0 on a folder, an empty path, or, when writing, a missing parent folder; no
    // folders are created along the way.
    EXPECT_EQ(OpenRead(PathOf("sub")), 0);
    EXPECT_EQ(OpenRead(""), 0);
    EXPECT_EQ(OpenWrite(PathOf("no/such/folder.txt")), 0);
    EXPECT_EQ(OpenWrite(PathOf("sub")), 0);
    EXPECT_EQ(OpenWrite(""), 0);
    // A zero byte would cut the path short and open another file.
    WriteBytes("a", "x");
    EXPECT_EQ(OpenRead(PathOf("a") + "\0.txt"s), 0);
}

TEST_F(FilesTest, FailedWritesMakeCloseReportFailure) {
    // On Linux, /dev/full accepts opens but fails every write with no space left; PathKind 0 means
    // it is missing, and the test is then skipped.
    if (PathKind("/dev/full") == 0) GTEST_SKIP() << "no /dev/full";
    int stream = OpenWrite("/dev/full");
    ASSERT_NE(stream, 0);
    WriteLine(stream, "lost");
    // WriteLine returns nothing, so a lost write only shows in the flush, and again in the close.
    EXPECT_FALSE(FlushStream(stream));
    EXPECT_FALSE(CloseStream(stream));
}

TEST_F(FilesTest, RenameReplacesTheTargetWhole) {
    WriteBytes("scores.dat", "old\r\n");
    int stream = OpenWrite(PathOf("scores.tmp"));
    ASSERT_NE(stream, 0);
    WriteLine(stream, "new");
    EXPECT_TRUE(FlushStream(stream));
    EXPECT_TRUE(CloseStream(stream));
    // Until RenameFile runs, the target keeps its old bytes even after the new file is flushed and
    // closed.
    EXPECT_EQ(ReadBytes("scores.dat"), "old\r\n");
    EXPECT_TRUE(RenameFile(PathOf("scores.tmp"), PathOf("scores.dat")));
    EXPECT_EQ(ReadBytes("scores.dat"), "new\r\n");
    EXPECT_EQ(PathKind(PathOf("scores.tmp")), 0);
    // A missing source leaves the target alone.
    EXPECT_FALSE(RenameFile(PathOf("scores.tmp"), PathOf("scores.dat")));
    EXPECT_EQ(ReadBytes("scores.dat"), "new\r\n");
    // An empty source path also fails.
    EXPECT_FALSE(RenameFile("", PathOf("scores.dat")));
}

// The folder's entries other than the ones named: what a replacement left behind.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& expected) {
    // Only the top level is listed, by file name; the order follows the directory iterator, so
    // callers compare against an empty list.
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
}

TEST_F(FilesTest, AReplacementTakesThePlaceOfTheOldFileOnlyWhenCommitted) {
    WriteBytes("scores.dat", "old\r\n");
    // Abandoned: closed without a commit, the new file goes and the old stays.
    int stream = OpenReplacement(PathOf("scores.dat"));
    ASSERT_NE(stream, 0);
    WriteLine(stream, "half");
    EXPECT_TRUE(CloseStream(stream));
    EXPECT_EQ(ReadBytes("scores.dat"), "old\r\n");
    EXPECT_EQ(Leftovers(folder, {"scores.dat"}), std::vector<std::string>{});

    stream = OpenReplacement(PathOf("scores.dat"));
    ASSERT_NE(stream, 0);
    WriteLine(stream, "new");
    EXPECT_EQ(ReadBytes("scores.dat"), "old\r\n") << "nothing changes before the commit";
    // The commit puts the new bytes in place and closes the stream, so a second commit on the same
    // handle is false.
    EXPECT_TRUE(CommitReplacement(stream));
    EXPECT_EQ(ReadBytes("scores.dat"), "new\r\n");
    EXPECT_EQ(Leftovers(folder, {"scores.dat"}), std::vector<std::string>{});
    EXPECT_FALSE(CommitReplacement(stream)) << "the stream is closed by its commit";

    // A file that did not exist yet; an ordinary stream is no replacement.
    stream = OpenReplacement(PathOf("fresh.ini"));
    WriteLine(stream, "x");
    EXPECT_TRUE(CommitReplacement(stream));
    EXPECT_EQ(ReadBytes("fresh.ini"), "x\r\n");
    stream = OpenWrite(PathOf("plain.txt"));
    // CommitReplacement refuses a stream from OpenWrite, which must then still be closed with
    // CloseStream.
    EXPECT_FALSE(CommitReplacement(stream));
    CloseStream(stream);
}

// A copy is byte for byte, zero bytes and bare CRs included; one that cannot
// read its source leaves the target as it was and nothing beside it.
TEST_F(FilesTest, ACopyIsByteForByteOrNothing) {
    // The count 8 takes all seven characters plus the literal's closing zero, so the file holds
    // two zero bytes, followed by 40000 'x' bytes.
    const std::string bytes = std::string("a\0b\rc\r\n", 8) + std::string(40000, 'x');
    WriteBytes("from.dat", bytes);
    WriteBytes("to.dat", "old\r\n");
    EXPECT_TRUE(CopyFile(PathOf("from.dat"), PathOf("to.dat")));
    EXPECT_EQ(ReadBytes("to.dat"), bytes);
    // The first list of SetHeadlessFileFaults makes reads of the named file fail; to.dat is
    // rewritten so that the failed copy can be seen to leave it alone.
    SetHeadlessFileFaults({"from.dat"}, {});
    WriteBytes("to.dat", "old\r\n");
    EXPECT_FALSE(CopyFile(PathOf("from.dat"), PathOf("to.dat")));
    EXPECT_FALSE(CopyFile(PathOf("missing.dat"), PathOf("to.dat")));
    EXPECT_EQ(ReadBytes("to.dat"), "old\r\n");
    // No temporary file is left beside the target after either failed copy.
    EXPECT_EQ(Leftovers(folder, {"from.dat", "to.dat"}), std::vector<std::string>{});
}

TEST_F(FilesTest, AFailedReplacementLeavesTheOldFileWholeAndNoNewFile) {
    struct Case {
        const char* what;
        void (*plant)(const fs::path& target);
    };
    const Case cases[] = {
        // The rename cannot put a file where a folder with things in it is.
        {"a folder in the file's place",
         [](const fs::path& target) {
             fs::remove_all(target);
             fs::create_directories(target / "inside");
         }},
        // A write that went wrong (a full disk) is never committed.
        {"a failed write", nullptr},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case, so nothing left by the first case can hide or fake
        // a result in the second.
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteBytes("keep.dat", "old\r\n");
        if (c.plant) c.plant(folder / "keep.dat");
        // For the folder case there are no old bytes to compare, so before stays empty, and only
        // the check for leftovers applies.
        const std::string before = fs::is_directory(folder / "keep.dat") ? "" : ReadBytes("keep.dat");
        int stream = OpenReplacement(PathOf("keep.dat"));
        ASSERT_NE(stream, 0) << c.what;
        WriteLine(stream, "new");
        // Streams are indexed by handle in the media state; setting failed stands for a write
        // error without needing a full device.
        if (!c.plant) Media.streams[static_cast<size_t>(stream)]->failed = true;
        EXPECT_FALSE(CommitReplacement(stream)) << c.what;
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes("keep.dat"), before) << c.what;
        }
        EXPECT_EQ(Leftovers(folder, {"keep.dat"}), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(FilesTest, PlantedLinksAndFoldersNeverRedirectAReplacement) {
    WriteBytes("victim.txt", "precious\r\n");
    WriteBytes("scores.dat", "old\r\n");
    // Whatever stands at the names a fixed-name writer would use stays untouched.
    fs::create_symlink(folder / "victim.txt", folder / "scores.dat.new");
    fs::create_symlink(folder / "victim.txt", folder / "scores.tmp");
    fs::create_directory(folder / "scores.dat.tmp");
    // A link in the file's own place is replaced, not written through.
    fs::create_symlink(folder / "victim.txt", folder / "linked.dat");
    for (const char* name : {"scores.dat", "linked.dat"}) {
        int stream = OpenReplacement(PathOf(name));
        ASSERT_NE(stream, 0) << name;
        WriteLine(stream, "new");
        EXPECT_TRUE(CommitReplacement(stream)) << name;
        EXPECT_EQ(ReadBytes(name), "new\r\n") << name;
    }
    // The link in linked.dat's place is replaced by a regular file, not followed, so victim.txt
    // keeps its bytes.
    EXPECT_FALSE(fs::is_symlink(folder / "linked.dat"));
    EXPECT_EQ(ReadBytes("victim.txt"), "precious\r\n");
    EXPECT_EQ(Leftovers(folder, {"victim.txt", "scores.dat", "linked.dat", "scores.dat.new", "scores.tmp",
                                 "scores.dat.tmp"}),
              std::vector<std::string>{});
}

TEST_F(FilesTest, HeadlessFileFaultsFailOpensByName) {
    WriteBytes("Setup.ini", "Width=800\r\n");
    // The first list fails reads and the second fails writes: Setup.ini cannot be read but can
    // still be replaced, while nuscores.dat refuses both OpenReplacement and OpenWrite.
    SetHeadlessFileFaults({"Setup.ini"}, {"nuscores.dat"});
    EXPECT_EQ(OpenRead(PathOf("Setup.ini")), 0);
    EXPECT_EQ(PathKind(PathOf("Setup.ini")), 1) << "the file is there all the same";
    int stream = OpenReplacement(PathOf("Setup.ini"));
    EXPECT_NE(stream, 0) << "a file that cannot be read may still be written";
    CloseStream(stream);
    EXPECT_EQ(OpenReplacement(PathOf("nuscores.dat")), 0);
    EXPECT_EQ(OpenWrite(PathOf("nuscores.dat")), 0);
    ResetMedia();
    stream = OpenRead(PathOf("Setup.ini"));
    EXPECT_NE(stream, 0) << "a reset clears the faults";
    CloseStream(stream);
}

TEST_F(FilesTest, ALockIsHeldByOneStreamAtATime) {
    // LockFile takes a path and a wait in milliseconds; the lock creates the file, and a second
    // lock on it gives up with 0 after its 20 ms wait.
    const int first = LockFile(PathOf("scores.lock"), 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(PathKind(PathOf("scores.lock")), 1);
    // Another holder waits as long as it was told to, then gives up.
    EXPECT_EQ(LockFile(PathOf("scores.lock"), 20), 0);
    // Nothing is read or written through a lock.
    WriteLine(first, "x");
    EXPECT_EQ(ReadLine(first), "");
    // A lock handle reads "" and drops writes, so the lock file stays empty; closing it releases
    // the lock for the next holder.
    EXPECT_TRUE(CloseStream(first));
    EXPECT_EQ(ReadBytes("scores.lock"), "");
    const int second = LockFile(PathOf("scores.lock"), 0);
    EXPECT_NE(second, 0) << "closing lets go";
    CloseStream(second);
    EXPECT_EQ(LockFile(PathOf("no/such/folder.lock"), 20), 0);
    EXPECT_EQ(LockFile("", 0), 0);
}

TEST_F(FilesTest, PathKindsAndRemoval) {
    WriteBytes("file.txt", "x");
    fs::create_directory(folder / "dir");
    // PathKind gives 0 for nothing, 1 for a file and 2 for a folder; a trailing slash still finds
    // the folder, and an embedded zero gives 0 instead of resolving to file.txt.
    EXPECT_EQ(PathKind(PathOf("file.txt")), 1);
    EXPECT_EQ(PathKind(PathOf("dir")), 2);
    EXPECT_EQ(PathKind(PathOf("dir") + "/"), 2);
    EXPECT_EQ(PathKind(PathOf("missing")), 0);
    EXPECT_EQ(PathKind(""), 0);
    EXPECT_EQ(PathKind(PathOf("file.txt") + "\0x"s), 0);

    // RemoveFile removes files only: false on a folder, on a name already gone, and on an empty
    // path.
    EXPECT_FALSE(RemoveFile(PathOf("dir")));
    EXPECT_EQ(PathKind(PathOf("dir")), 2);
    EXPECT_TRUE(RemoveFile(PathOf("file.txt")));
    EXPECT_EQ(PathKind(PathOf("file.txt")), 0);
    EXPECT_FALSE(RemoveFile(PathOf("file.txt")));
    EXPECT_FALSE(RemoveFile(""));
}

TEST_F(FilesTest, MakeDirectoryIsTrueWhenTheFolderExistsAfterwards) {
    WriteBytes("file.txt", "x");
    EXPECT_TRUE(MakeDirectory(PathOf("new")));
    EXPECT_EQ(PathKind(PathOf("new")), 2);
    // True again for a folder that already exists, but false where a file stands or where the
    // parent is missing, so no parents are made.
    EXPECT_TRUE(MakeDirectory(PathOf("new")));
    EXPECT_FALSE(MakeDirectory(PathOf("file.txt")));
    EXPECT_FALSE(MakeDirectory(PathOf("missing/child")));
    EXPECT_FALSE(MakeDirectory(""));
}

TEST_F(FilesTest, ChangeDirectoryMovesRelativePaths) {
    std::string start = CurrentDirectory();
    ASSERT_FALSE(start.empty());
    // CurrentDirectory ends in '/' and is compared against canonical paths, so links and ".." are
    // resolved in its result.
    EXPECT_EQ(start.back(), '/');
    fs::create_directory(folder / "Files");
    WriteBytes("Files/Setup.ini", "Width=800\r\n");

    ASSERT_TRUE(ChangeDirectory(PathOf("Files")));
    EXPECT_EQ(CurrentDirectory(), fs::canonical(folder / "Files").string() + "/");
    EXPECT_EQ(PathKind("Setup.ini"), 1);
    int stream = OpenRead("Setup.ini");
    EXPECT_EQ(ReadLine(stream), "Width=800");
    CloseStream(stream);
    std::string inside = CurrentDirectory();
    // Failed changes leave the current directory where it was.
    EXPECT_FALSE(ChangeDirectory("no such folder"));
    EXPECT_FALSE(ChangeDirectory(""));
    EXPECT_EQ(CurrentDirectory(), inside);
    EXPECT_TRUE(ChangeDirectory(".."));
    EXPECT_EQ(CurrentDirectory(), fs::canonical(folder).string() + "/");

    // The working directory belongs to the whole process, and TearDown deletes the scratch folder,
    // so going back keeps later tests from running inside a removed folder.
    ASSERT_TRUE(ChangeDirectory(start));
    EXPECT_EQ(CurrentDirectory(), start);
}

TEST_F(FilesTest, ProgramDirectoryHoldsTheRunningProgram) {
    std::string home = ProgramDirectory();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.back(), '/');
    EXPECT_EQ(PathKind(home), 2);
    // On Linux, /proc/self/exe links to the running executable; its folder, with a trailing slash,
    // must equal ProgramDirectory.
    EXPECT_EQ(home, fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

}  // namespace
