// Unpacking and swapping an installation, on real folders.

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/update/UpdateError.hpp"
#include "core/update/UpdateInstaller.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/core/update/Tarball.hpp"
#include "tests/core/update/TreeSnapshot.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using test::TarEntry;
using Type = TarEntry::Type;

// Each test gets a temporary home holding an old installation under parlo/. It contains an
// executable bin/parlo, a file only the old tree has, and prefix permissions 0750 that an install
// must keep.
class UpdateInstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(prefix / "share");
        std::ofstream(prefix / "bin" / "parlo") << "old parlo";
        std::filesystem::permissions(prefix / "bin" / "parlo", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        std::ofstream(prefix / "share" / "only-in-old") << "old";
        // Set after the files are written; the first test checks that an install leaves exactly
        // these bits on the prefix.
        std::filesystem::permissions(prefix, std::filesystem::perms(0750));
    }

    test::TempDir home;
    std::filesystem::path prefix = home / "parlo";
};

TEST_F(UpdateInstallerTest, ReplacesTheWholeTreeAndKeepsThePrefixPermissions) {
    // Runs once with entries at the archive root and once under a single top folder, so one such
    // wrapper folder must be stripped. The second run also installs over the first.
    for (const std::string top : {"", "parlo-6/"}) {
        const std::string archive = test::makeTarball({
            {top + "bin/parlo", "new parlo " + top, Type::file, 0755},
            {top + "share/doc/README", "read me"},
            {top + "share/doc/link", "README", Type::symlink},
        });
        UpdateInstaller::install(test::bytesOf(archive), prefix);

        EXPECT_EQ(readWholeFile(prefix / "bin" / "parlo"), "new parlo " + top);
        // The link resolves to README, so reading through it yields README's content.
        EXPECT_EQ(readWholeFile(prefix / "share" / "doc" / "link"), "read me");
        EXPECT_FALSE(std::filesystem::exists(prefix / "share" / "only-in-old"));
        EXPECT_EQ(std::filesystem::status(prefix).permissions(), std::filesystem::perms(0750));
        // Nothing of the staging is left beside the installation.
        EXPECT_THAT(test::treeSnapshot(home.path()),
                    ::testing::Each(::testing::Key(::testing::StartsWith("parlo"))));
    }
}

TEST_F(UpdateInstallerTest, AnArchiveThatReachesOutsideOrLacksParloChangesNothing) {
    struct Case {
        const char* name;
        std::vector<TarEntry> entries;
        const char* reason;
    };
    // A valid executable bin/parlo accompanies most bad entries, so each case fails only because
    // of the entry under test.
    const TarEntry parlo{"bin/parlo", "new", Type::file, 0755};
    const std::vector<Case> cases = {
        {"dot-dot", {parlo, {"../escaped", "x"}}, "leads outside"},
        {"absolute", {parlo, {"/tmp/parlo-escaped", "x"}}, "leads outside"},
        {"symlink out", {parlo, {"share/etc", "../../../etc", Type::symlink}}, "points outside"},
        {"absolute symlink", {parlo, {"share/etc", "/etc", Type::symlink}}, "points outside"},
        {"hardlink out",
         {parlo, {"share/passwd", "../../etc/passwd", Type::hardlink}},
         "points outside"},
        {"fifo", {parlo, {"share/pipe", "", Type::fifo}}, "neither a file"},
        {"no parlo", {{"bin/other", "x", Type::file, 0755}}, "no bin/parlo"},
        {"parlo not executable", {{"bin/parlo", "x", Type::file, 0644}}, "no bin/parlo"},
    };
    // Taken once: every refused case, and the text that is not an archive, must leave the home
    // tree exactly as it was.
    const auto before = test::treeSnapshot(home.path());
    for (const Case& c : cases) {
        try {
            UpdateInstaller::install(test::bytesOf(test::makeTarball(c.entries)), prefix);
            ADD_FAILURE() << c.name << " was installed";
        } catch (const UpdateError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.reason)) << c.name;
        }
        EXPECT_EQ(test::treeSnapshot(home.path()), before) << c.name;
    }
    // The absolute entry must not have been written, even outside the home tree.
    EXPECT_FALSE(std::filesystem::exists("/tmp/parlo-escaped"));
    // Not an archive at all.
    EXPECT_THROW(UpdateInstaller::install(test::bytesOf("plain text"), prefix), UpdateError);
    EXPECT_EQ(test::treeSnapshot(home.path()), before);
}

}  // namespace
}  // namespace parlo
