// The lock on the user's data folder: one holder at a time, dropped when the holder
// lets go or ends, and a clear line for the one refused.
#include "instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace veyra {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(InstanceLock, OneHolderAtATimeUntilItLetsGo) {
  TempDir dir;
  const auto folder = dir / "data" / "br.com.veyra";  // missing parents are made

  InstanceLock first = InstanceLock::acquire(folder);
  ASSERT_TRUE(first.held()) << first.error();
  EXPECT_EQ(first.file(), folder / "instance.lock");
  EXPECT_EQ(read_file(first.file()), std::to_string(getpid()) + "\n");

  // A second open of the same file is refused, even from the same process.
  InstanceLock second = InstanceLock::acquire(folder);
  EXPECT_EQ(second.outcome(), InstanceLock::Outcome::HeldByAnother);
  EXPECT_EQ(second.holder_pid(), static_cast<long>(getpid()));
  const std::string refusal = instance_lock_refusal(second);
  EXPECT_EQ(refusal, "o Veyra já está aberto (processo " + std::to_string(getpid()) + ") com os dados de " +
                         folder.string() + "; feche-o antes de abrir outro.");
  EXPECT_EQ(instance_lock_refusal(first), "");

  // A refused attempt leaves the holder's lock and process id alone.
  EXPECT_TRUE(first.held());
  EXPECT_EQ(read_file(first.file()), std::to_string(getpid()) + "\n");

  first.release();
  InstanceLock third = InstanceLock::acquire(folder);
  EXPECT_TRUE(third.held());

  // Moving the lock moves the holding: the moved-from object lets go of nothing.
  InstanceLock moved = std::move(third);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(third.held());  // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
  third.release();
  EXPECT_EQ(InstanceLock::acquire(folder).outcome(), InstanceLock::Outcome::HeldByAnother);
}

TEST(InstanceLock, AHolderThatEndsWithoutLettingGoLeavesNoStaleLock) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock held = InstanceLock::acquire(dir.path());
    char byte = held.held() ? '1' : '0';
    [[maybe_unused]] auto n = write(ready[1], &byte, 1);
    pause();  // ended by a signal below, never releasing by itself
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, '1');

  InstanceLock refused = InstanceLock::acquire(dir.path());
  EXPECT_EQ(refused.outcome(), InstanceLock::Outcome::HeldByAnother);
  EXPECT_EQ(refused.holder_pid(), static_cast<long>(child));

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).held());
}

TEST(InstanceLock, AFolderThatCannotBeMadeFailsWithTheReason) {
  TempDir dir;
  testing::write_file(dir / "plain-file", "x");
  InstanceLock lock = InstanceLock::acquire(dir / "plain-file" / "inside");
  EXPECT_EQ(lock.outcome(), InstanceLock::Outcome::Failed);
  EXPECT_FALSE(lock.error().empty());
  const std::string refusal = instance_lock_refusal(lock);
  EXPECT_EQ(
      refusal.rfind("não foi possível travar a pasta de dados " + (dir / "plain-file" / "inside").string() + ": ", 0),
      0u)
      << refusal;
}

}  // namespace
}  // namespace veyra
