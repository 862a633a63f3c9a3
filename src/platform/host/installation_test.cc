// SPDX-License-Identifier: MIT
#include "platform/host/installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/host/base/scratch_directory.h"

namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kUser = 1000;

TEST(HandWriteTroubleTest, OnlyADirectoryOfTheUsersOwnKeepsTheDosRule) {
  struct Case {
    const char* path;
    uid_t owner;
    bool beside_documents;
    uid_t user;
    const char* trouble;
  } cases[] = {
      // The package's, a prefix of root's, copied by hand: never by hand.
      {"/usr/bin", kRoot, true, kRoot, "/usr/bin is a system directory"},
      {"/usr/local/bin", kRoot, false, kRoot, "/usr/local/bin is a system directory"},
      {"/bin", kRoot, false, kRoot, "/bin is a system directory"},
      {"/sbin", kRoot, false, kUser, "/sbin is a system directory"},
      {"/usr/local/bin", kUser, false, kUser, "/usr/local/bin is a system directory"},
      {"/opt/velmora/bin", kRoot, true, kRoot,
       "/opt/velmora/bin is an installation (share/doc/velmora lies beside it)"},
      {"/opt/velmora/bin", kRoot, true, kUser, "/opt/velmora/bin is not yours"},
      {"/home/other/bin", 1001, false, kUser, "/home/other/bin is not yours"},
      // Build trees and the user's own prefixes.
      {"/root/src/velmora/build/bin", kRoot, false, kRoot, ""},
      {"/home/me/src/velmora/build/bin", kUser, false, kUser, ""},
      {"/home/me/.local/bin", kUser, true, kUser, ""},
      {"/opt/mine/bin", kUser, true, kUser, ""},
      // Names that only begin like a system tree.
      {"/usrlocal/bin", kRoot, false, kRoot, ""},
      {"/binaries", kUser, false, kUser, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandWriteTrouble(DirectoryFacts{c.path, c.owner, c.beside_documents}, c.user),
              c.trouble)
        << c.path << " for " << c.user;
  }
}

TEST(HandWriteTroubleTest, AnInstallationIsToldByTheDocumentsBesideIt) {
  std::string scratch = MakeScratchDirectory();
  ASSERT_FALSE(scratch.empty());
  std::string bin = scratch + "/prefix/bin";
  ASSERT_EQ(mkdir((scratch + "/prefix").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  uid_t owner = geteuid();
  std::string built = HandWriteTrouble(DirectoryFacts{bin, owner, false}, owner);
  std::string installed = HandWriteTrouble(DirectoryFacts{bin, owner, true}, owner);
  // Told apart by the trouble only where root owns the directory: the
  // facts themselves show it for any user.
  DirectoryFacts facts{};
  ASSERT_TRUE(LookAtDirectory(bin, &facts));
  EXPECT_EQ(facts.owner, owner);
  EXPECT_FALSE(facts.beside_documents);
  EXPECT_EQ(HandWriteTroubleOf(bin, owner), built);

  for (const char* part : {"/prefix/share", "/prefix/share/doc", "/prefix/share/doc/velmora"}) {
    ASSERT_EQ(mkdir((scratch + part).c_str(), 0755), 0);
  }
  ASSERT_TRUE(LookAtDirectory(bin, &facts));
  EXPECT_TRUE(facts.beside_documents);
  EXPECT_EQ(HandWriteTroubleOf(bin, owner), installed);
  EXPECT_EQ(HandWriteTroubleOf(bin, owner + 1), bin + " is not yours");
  // What cannot be looked at is left to the create to report.
  EXPECT_FALSE(LookAtDirectory(scratch + "/none", &facts));
  EXPECT_EQ(HandWriteTroubleOf(scratch + "/none", owner), "");
  RemoveTree(scratch);
}

}  // namespace
