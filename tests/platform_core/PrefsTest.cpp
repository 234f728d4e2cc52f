#include "platform/core/Prefs.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace eng;

namespace {

TEST(Prefs, ValuesSurviveAReloadFromDisk) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 5);
        p.setFloat("musicVolume", 0.25f);
        p.setString("LoadScene", "Game");
        EXPECT_TRUE(p.flush());
        p.setInt("unflushed", 1);
    }
    Prefs q;
    q.open(dir.path());
    EXPECT_EQ(q.getInt("maxLevel"), 5);
    EXPECT_FLOAT_EQ(q.getFloat("musicVolume"), 0.25f);
    EXPECT_EQ(q.getString("LoadScene"), "Game");
    EXPECT_FALSE(q.hasKey("unflushed"));
    EXPECT_EQ(q.getInt("musicVolume"), 0); // another type reads as the default
}

// Garbage, a truncated file, an empty file and files whose frame is wrong while some of their
// values are fine: defaults, one error line, the file kept aside.
TEST(Prefs, DamagedFileGivesDefaultsOneErrorAndIsKeptAside) {
    const char* damages[] = {"\x01\x02garbage",
                             "{\"version\":1,\"int\":{\"maxLevel\":",
                             "",
                             "[1,2]",
                             "{\"version\":2,\"int\":{\"maxLevel\":2}}",
                             "{\"version\":1,\"int\":{\"maxLevel\":2},\"float\":[],\"string\":{}}",
                             "{\"version\":1,\"int\":{\"maxLevel\":2},\"float\":{},\"string\":\"x\"}"};
    for (const char* damage : damages) {
        testsupport::TempDir dir;
        dir.write("prefs.json", damage);
        log::Capture cap;
        Prefs p;
        p.open(dir.path());
        EXPECT_FALSE(p.hasKey("maxLevel"));
        EXPECT_EQ(cap.count(LogLevel::Error), 1) << damage;
        bool kept = false;
        for (auto& f : std::filesystem::directory_iterator(dir.path()))
            if (f.path().filename().string().rfind("prefs.json.damaged-", 0) == 0)
                kept = dir.read(f.path().filename().string()) == damage;
        EXPECT_TRUE(kept) << damage;
        p.setInt("x", 1);
        EXPECT_TRUE(p.flush());
    }
}

TEST(Prefs, DamagedFileFallsBackToTheLastGoodCopy) {
    testsupport::TempDir dir;
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 3);
        p.flush();
        p.setInt("maxLevel", 4);
        p.flush(); // the file with 3 becomes the backup
    }
    dir.write("prefs.json", "{\"version\":1,\"int\":{\"max");
    log::Capture cap;
    Prefs q;
    q.open(dir.path());
    EXPECT_EQ(q.getInt("maxLevel"), 3);
    EXPECT_TRUE(cap.contains("starting from the last good copy", LogLevel::Error));
}

// A file written by an older game, with every section, still loads.
TEST(Prefs, FileOfTheStoredFormatLoads) {
    testsupport::TempDir dir;
    dir.write("prefs.json",
              "{\n \"float\": {\n  \"musicVolume\": 0.5\n },\n \"int\": {\n  \"level0\": 3,\n"
              "  \"maxLevel\": 2\n },\n \"string\": {\"LoadScene\": \"Game\"},\n \"version\": 1\n}");
    log::Capture cap;
    Prefs p;
    p.open(dir.path());
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
    EXPECT_EQ(p.getInt("level0"), 3);
    EXPECT_EQ(p.getInt("maxLevel"), 2);
    EXPECT_FLOAT_EQ(p.getFloat("musicVolume"), 0.5f);
    EXPECT_EQ(p.getString("LoadScene"), "Game");
}

// A value that does not fit its section spoils only its own key: it reads as zero of its kind,
// one error line names it, every other key is kept and the file is not set aside. Integers and
// floats beyond their range are treated alike.
TEST(Prefs, ValueOfTheWrongKindOrRangeIsAFaultOfItsKeyAlone) {
    struct Case {
        const char* section;
        const char* value;
        const char* why;
    } cases[] = {
        {"int", "2.0", "not an integer"},
        {"int", "\"3\"", "not an integer"},
        {"int", "null", "not an integer"},
        {"int", "[1]", "not an integer"},
        {"int", "3000000000", "beyond the int range"},
        {"int", "-2147483649", "beyond the int range"},
        {"int", "18446744073709551615", "beyond the int range"},
        {"float", "\"loud\"", "not a number"},
        {"float", "true", "not a number"},
        {"float", "1e39", "beyond the float range"},
        {"float", "-1e39", "beyond the float range"},
        {"string", "5", "not a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.value);
        testsupport::TempDir dir;
        const std::string sections[] = {"int", "float", "string"};
        std::string text = "{\"version\":1";
        for (const std::string& sec : sections) {
            text += ",\"" + sec + "\":{";
            if (sec == "int") text += "\"level0\":3,\"level1\":2,\"maxLevel\":2147483647";
            if (sec == "float") text += "\"musicVolume\":0.25";
            if (sec == "string") text += "\"LoadScene\":\"Game\"";
            if (sec == c.section) text += std::string(",\"bad\":") + c.value;
            text += "}";
        }
        text += "}";
        dir.write("prefs.json", text);
        log::Capture cap;
        auto p = std::make_unique<Prefs>();
        p->open(dir.path());
        ASSERT_EQ(cap.count(LogLevel::Error), 1);
        const std::string& line = cap.lines().back().text;
        EXPECT_NE(line.find(std::string(c.section) + " \"bad\" is " + c.why), std::string::npos) << line;
        EXPECT_TRUE(p->hasKey("bad"));
        EXPECT_EQ(p->getInt("bad", -1), std::string(c.section) == "int" ? 0 : -1);
        EXPECT_EQ(p->getFloat("bad", -1.f), std::string(c.section) == "float" ? 0.f : -1.f);
        EXPECT_EQ(p->getString("bad", "-"), std::string(c.section) == "string" ? "" : "-");
        EXPECT_EQ(p->getInt("level0"), 3);
        EXPECT_EQ(p->getInt("level1"), 2);
        EXPECT_EQ(p->getInt("maxLevel"), 2147483647);
        EXPECT_FLOAT_EQ(p->getFloat("musicVolume"), 0.25f);
        EXPECT_EQ(p->getString("LoadScene"), "Game");
        EXPECT_EQ(dir.read("prefs.json"), text) << "the file is not damaged";
        // Written back, the key holds its zero and the file reads without error.
        ASSERT_TRUE(p->flush());
        p.reset(); // one store per folder at a time
        cap.clear();
        Prefs q;
        q.open(dir.path());
        EXPECT_EQ(cap.count(LogLevel::Error), 0);
        EXPECT_EQ(q.getInt("level0"), 3);
    }
}

// A damaged file gives nothing, whichever part of it is damaged: a backup whose ints are fine
// but whose float section is not an object hands back none of its ints.
TEST(Prefs, DamagedBackupGivesNothingEvenWhenPartOfItIsValid) {
    for (const char* backup :
         {"{\"version\":1,\"int\":{\"maxLevel\":7,\"level0\":3},\"float\":5,\"string\":{}}",
          "{\"version\":1,\"int\":{\"maxLevel\":7,\"level0\":3},\"string\":[\"x\"]}"}) {
        SCOPED_TRACE(backup);
        testsupport::TempDir dir;
        dir.write("prefs.json", "{\"version\":1,\"int\":{\"max");
        dir.write("prefs.json.bak", backup);
        log::Capture cap;
        Prefs p;
        p.open(dir.path());
        EXPECT_FALSE(p.hasKey("maxLevel"));
        EXPECT_FALSE(p.hasKey("level0"));
        EXPECT_EQ(cap.count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.contains("the backup is damaged too", LogLevel::Error));
        // The next flush must not take the damaged backup for a good one either.
        p.setInt("x", 1);
        ASSERT_TRUE(p.flush());
        EXPECT_EQ(dir.read("prefs.json.bak"), backup);
    }
}

TEST(Prefs, FailedFlushKeepsTheOldFile) {
    testsupport::TempDir dir;
    Prefs p;
    p.open(dir.path());
    p.setInt("a", 1);
    ASSERT_TRUE(p.flush());
    std::string before = dir.read("prefs.json");
    // A directory that is not empty where the backup goes makes the write fail.
    dir.write("prefs.json.bak/keep", "x");
    p.setInt("a", 2);
    log::Capture cap;
    EXPECT_FALSE(p.flush());
    EXPECT_TRUE(cap.contains("previous file kept", LogLevel::Error));
    EXPECT_EQ(dir.read("prefs.json"), before);
    EXPECT_TRUE(p.unsaved());
}

// A write that keeps failing the same way is said once; a change of outcome (it works again, or
// fails in another way) is said once more.
TEST(Prefs, AFailingWriteIsReportedOnceAndAgainWhenTheOutcomeChanges) {
    testsupport::TempDir dir;
    Prefs p;
    p.open(dir.path());
    p.setInt("a", 0);
    ASSERT_TRUE(p.flush());
    const auto blocker = dir.path() / "prefs.json.bak";
    log::Capture cap;
    auto flushes = [&](int n, bool ok) {
        for (int i = 0; i < n; ++i) {
            p.setInt("a", p.getInt("a") + 1);
            EXPECT_EQ(p.flush(), ok) << i;
        }
    };
    dir.write("prefs.json.bak/keep", "x");
    flushes(20, false);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
    std::filesystem::remove_all(blocker);
    flushes(3, true);
    EXPECT_TRUE(cap.contains("written again", LogLevel::Info));
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
    std::filesystem::remove(blocker);
    dir.write("prefs.json.bak/keep", "x");
    flushes(5, false);
    EXPECT_EQ(cap.count(LogLevel::Error), 2);
    // Unsaved changes wait for the next change after a failure, unless a retry is asked for.
    cap.clear();
    std::filesystem::remove_all(blocker);
    EXPECT_FALSE(p.flushChanges());
    EXPECT_TRUE(p.unsaved());
    EXPECT_TRUE(p.flushChanges(true));
    EXPECT_FALSE(p.unsaved());
    EXPECT_TRUE(p.flushChanges()); // nothing left to write
}

// Something other than a plain file under the file's name, or a file beyond the size limit, is
// refused unread: one error line saying what it is, the game starts from the backup, and the
// next write puts a good file in its place. None of them may hang, abort or fill the memory.
TEST(Prefs, OnlyAPlainFileOfBoundedSizeIsRead) {
    const std::string backup = "{\"version\":1,\"int\":{\"maxLevel\":4}}";
    // A valid file, only too large: many keys of the stored format.
    std::string large = "{\"version\":1,\"int\":{\"maxLevel\":9";
    for (int i = 0; large.size() <= Prefs::kMaxFileBytes; ++i)
        large += ",\"level" + std::to_string(i) + "\":3";
    large += "}}";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
         "not a plain file"},
        {"a link to an endless device",
         [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
         "not a plain file"},
        {"a named pipe", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
         "not a plain file"},
        {"a valid file beyond the limit", [&](const std::filesystem::path& f) { std::ofstream(f) << large; },
         "larger than 4096 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.write("prefs.json.bak", backup);
        c.make(dir.path() / "prefs.json");
        log::Capture cap;
        {
            Prefs p;
            p.open(dir.path());
            ASSERT_EQ(cap.count(LogLevel::Error), 1);
            const std::string& line = cap.lines().back().text;
            EXPECT_NE(line.find(std::string("is damaged (") + c.why + ")"), std::string::npos) << line;
            EXPECT_NE(line.find("starting from the last good copy"), std::string::npos) << line;
            EXPECT_EQ(p.getInt("maxLevel"), 4);
            EXPECT_TRUE(p.flush());
        }
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.path() / "prefs.json")));
        cap.clear();
        Prefs q;
        q.open(dir.path());
        EXPECT_EQ(cap.count(LogLevel::Error), 0);
        EXPECT_EQ(q.getInt("maxLevel"), 4);
    }
}

// Tells whether a file was replaced since it was watched: a hard link keeps the watched copy (and
// its inode, which therefore no new file can get).
class Watch {
  public:
    explicit Watch(std::filesystem::path file) : file_(std::move(file)), link_(file_) {
        link_ += ".watch";
        std::filesystem::remove(link_);
        std::filesystem::create_hard_link(file_, link_);
    }
    ~Watch() { std::filesystem::remove(link_); }
    bool replaced() const { return !std::filesystem::equivalent(file_, link_); }

  private:
    std::filesystem::path file_, link_;
};

// Nothing is written when nothing changed (a value changed and changed back included), and the
// backup is the good file the store last read or wrote, kept in memory: whatever is put under the
// file's name meanwhile is neither read again nor made the backup, and a backup that holds the
// good file already is not written again.
TEST(Prefs, WritesOnlyWhatChangedAndBacksUpTheGoodFileItKnows) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "prefs.json", backup = dir.path() / "prefs.json.bak";
    {
        Prefs p;
        p.open(dir.path());
        p.setInt("maxLevel", 1);
        ASSERT_TRUE(p.flush());
        p.setInt("maxLevel", 2);
        ASSERT_TRUE(p.flush());
        const std::string good = dir.read("prefs.json");
        {
            Watch f(file), b(backup);
            EXPECT_TRUE(p.flush());
            EXPECT_TRUE(p.flushChanges(true));
            p.setInt("maxLevel", 5);
            p.setInt("maxLevel", 2);
            EXPECT_TRUE(p.unsaved());
            EXPECT_TRUE(p.flush());
            EXPECT_FALSE(p.unsaved());
            EXPECT_FALSE(f.replaced()) << "nothing changed";
            EXPECT_FALSE(b.replaced());
        }
        dir.write("prefs.json", "{\"version\":1,\"int\":{\"maxLevel\":77}}"); // not what the store wrote
        p.setInt("maxLevel", 3);
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(dir.read("prefs.json.bak"), good);
    }
    // Reopened with a backup that holds the good file already: only the file is written.
    dir.write("prefs.json.bak", dir.read("prefs.json"));
    Prefs p;
    p.open(dir.path());
    EXPECT_EQ(p.getInt("maxLevel"), 3);
    Watch b(backup);
    p.setInt("maxLevel", 4);
    EXPECT_TRUE(p.flush());
    EXPECT_FALSE(b.replaced());
    EXPECT_EQ(dir.read("prefs.json.bak").find("\"maxLevel\": 4"), std::string::npos);
}

} // namespace
