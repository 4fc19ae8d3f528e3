// The queue between the pipeline's threads: woken in batches, it still hands over every item in
// order, drains a short rest on Close, and Abort frees a producer blocked on a full queue.
#include "tovra/chain_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tovra {
namespace {

TEST(BoundedQueue, EveryItemArrivesInOrderWhateverTheBatch) {
  struct Case {
    size_t capacity;
    int items;
  };
  // Rests shorter than a batch, a queue of one, and more items than fit at once.
  const Case cases[] = {{8, 0}, {8, 3}, {8, 1001}, {1, 17}, {2, 5}, {7, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << " items " << c.items);
    BoundedQueue<int> queue(c.capacity);
    std::thread producer([&] {
      for (int i = 0; i < c.items; ++i) ASSERT_TRUE(queue.Push(i));
      queue.Close();
    });
    std::vector<int> got;
    while (std::optional<int> item = queue.Pop()) got.push_back(*item);
    producer.join();
    std::vector<int> expected(static_cast<size_t>(c.items));
    for (int i = 0; i < c.items; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(got, expected);
  }
}

TEST(BoundedQueue, AbortFreesABlockedProducer) {
  BoundedQueue<int> queue(2);
  ASSERT_TRUE(queue.Push(1));
  ASSERT_TRUE(queue.Push(2));
  bool pushed = true;
  std::thread producer([&] { pushed = queue.Push(3); });
  queue.Abort();
  producer.join();
  EXPECT_FALSE(pushed);
  EXPECT_FALSE(queue.Pop());
}

}  // namespace
}  // namespace tovra
