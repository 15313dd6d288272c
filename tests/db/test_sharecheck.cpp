// The data folder's share: which mount holds it and whether it lacks file locks.
#include "platform/db/sharecheck.h"

#include <gtest/gtest.h>

namespace {

// VEXA_SOURCE_DIR must be a string literal, as it is joined to the next one at compile time; a
// name with no file there still yields a path, which the "missing" checks rely on.
QString table(const char* name) { return QStringLiteral(VEXA_SOURCE_DIR "/tests/db/mountinfo/") + name; }

TEST(ShareCheck, SharesKnownToLackLocksAreNamed) {
  struct Case {
    const char* table;
    QString folder;
    // The deepest mount holding the folder is expected: in "sshfs", /home/clerk/planning gives its
    // own mount, while its neighbour /home/clerk/other falls back to /home.
    QString fsType, mountPoint;
    // The type alone does not settle this: "cifs-nobrl" and "cifs" expect the same type and mount
    // point, yet only the first expects a reason.
    bool unsafe;
  } cases[] = {
      {"cifs-nobrl", "/mnt/town hall/data", "cifs", "/mnt/town hall", true},
      {"cifs", "/mnt/town hall/data", "cifs", "/mnt/town hall", false},
      {"cifs-nobrl", "/mnt/town hallway/data", "ext4", "/", false},  // a name that only begins alike
      {"sshfs", "/home/clerk/planning", "fuse.sshfs", "/home/clerk/planning", true},
      {"sshfs", "/home/clerk/other", "ext4", "/home", false},
      {"nfs3-nolock", "/srv/planning/databases", "nfs", "/srv/planning", true},
      {"nfs4", "/srv/planning/databases", "nfs4", "/srv/planning", false},
      {"local", "/home/clerk/vexa/databases", "ext4", "/home", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.folder.toStdString());
    const db::MountOfPath m = db::mountOf(c.folder, table(c.table));
    EXPECT_EQ(m.fsType, c.fsType);
    EXPECT_EQ(m.mountPoint, c.mountPoint);
    // Only the presence of a reason is compared here, so a changed wording fails just the nobrl
    // check after the loop.
    EXPECT_EQ(!db::missingLocksReason(c.folder, table(c.table)).isEmpty(), c.unsafe);
  }
  EXPECT_EQ(db::missingLocksReason("/mnt/town hall/data", table("cifs-nobrl")), "a Windows share mounted with nobrl");
  // No table to read: nothing is claimed.
  EXPECT_TRUE(db::mountOf("/srv", table("missing")).fsType.isEmpty());
  EXPECT_TRUE(db::missingLocksReason("/srv", table("missing")).isEmpty());
}

}  // namespace
