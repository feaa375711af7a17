// The owning handles of the GTK layer: each reference is taken and given back exactly
// once, whatever the handle goes through, and a main-loop source goes with its handle
// unless it has ended by itself.
#include "owned.h"

#include <gtest/gtest.h>

#include <utility>

namespace veyra::gtk_shell {
namespace {

// A plain object whose references the test counts. The test keeps one of its own, so the
// object outlives every handle and the count can be read after they are gone.
class CountedObject : public ::testing::Test {
 protected:
  void SetUp() override { object_ = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)); }
  void TearDown() override {
    EXPECT_EQ(references(), 1u) << "a handle kept or gave back a reference too many";
    g_object_unref(object_);
  }
  guint references() const { return g_atomic_int_get(&object_->ref_count); }
  // A reference the handle under test takes over.
  GObject* given() { return G_OBJECT(g_object_ref(object_)); }

  GObject* object_ = nullptr;
};

TEST_F(CountedObject, EachWayOfMakingAHandleHoldsOneReference) {
  {
    const auto adopted = Ref<GObject>::adopt(given());
    EXPECT_EQ(references(), 2u);
    const auto shared = Ref<GObject>::share(object_);
    EXPECT_EQ(references(), 3u);
    const Ref<GObject> copied = shared;  // NOLINT: the copy is what is tested
    EXPECT_EQ(references(), 4u);
    EXPECT_EQ(copied.get(), object_);
  }
  EXPECT_EQ(references(), 1u);
}

TEST_F(CountedObject, MovingPassesTheReferenceOn) {
  auto first = Ref<GObject>::adopt(given());
  Ref<GObject> second = std::move(first);
  EXPECT_EQ(references(), 2u);
  EXPECT_FALSE(first);  // NOLINT: reading the moved-from handle is the point
  EXPECT_EQ(second.get(), object_);
  Ref<GObject> third;
  third = std::move(second);
  EXPECT_EQ(references(), 2u);
  EXPECT_EQ(third.get(), object_);
}

TEST_F(CountedObject, AssigningGivesBackWhatWasHeld) {
  auto handle = Ref<GObject>::adopt(given());
  auto other = Ref<GObject>::adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
  GObject* replaced = other.get();  // set to null when that object is finalized
  g_object_add_weak_pointer(replaced, reinterpret_cast<gpointer*>(&replaced));
  other = handle;  // the other object's only reference goes
  EXPECT_EQ(replaced, nullptr);
  EXPECT_EQ(references(), 3u);
  handle = Ref<GObject>();
  other = Ref<GObject>();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(other);
}

TEST_F(CountedObject, AnEmptyHandleHoldsNothing) {
  const auto empty = Ref<GObject>::share(nullptr);
  const Ref<GObject> copy = empty;  // NOLINT
  EXPECT_FALSE(empty);
  EXPECT_FALSE(copy);
  EXPECT_EQ(copy.get(), nullptr);
}

TEST_F(CountedObject, AListOfObjectsGivesBackTheReferenceOfEachItem) {
  {
    const OwnedObjectList list(g_list_append(g_list_append(nullptr, given()), given()));
    EXPECT_EQ(references(), 3u);
  }
  EXPECT_EQ(references(), 1u);
}

bool source_exists(guint id) { return g_main_context_find_source_by_id(nullptr, id) != nullptr; }

guint idle_source() {
  return g_idle_add([](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
}

TEST(OwnedSource, RemovesItsSourceWhenItGoesOrIsReplaced) {
  guint first = 0;
  guint second = 0;
  {
    OwnedSource source;
    EXPECT_FALSE(source);
    first = idle_source();
    source.set(first);
    EXPECT_TRUE(source);
    second = idle_source();
    source.set(second);
    EXPECT_FALSE(source_exists(first));
    EXPECT_TRUE(source_exists(second));
  }
  EXPECT_FALSE(source_exists(second));
}

TEST(OwnedSource, RemoveIsSafeTwiceAndForgetLeavesTheSourceAlone) {
  const guint kept = idle_source();
  {
    OwnedSource source;
    source.set(idle_source());
    source.remove();
    source.remove();  // g_source_remove would complain of an id it no longer knows
    EXPECT_FALSE(source);
    source.set(kept);
    source.forget();  // as a source's own function does before returning G_SOURCE_REMOVE
    EXPECT_FALSE(source);
  }
  EXPECT_TRUE(source_exists(kept));
  g_source_remove(kept);
}

}  // namespace
}  // namespace veyra::gtk_shell
