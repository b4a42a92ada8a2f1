/*
 * Checks two ways an event gets from a GSubject to its observers. SendEvent calls Notify before it
 * returns; PostQueuedEvent normally leaves the event for each subscriber to fetch, and the fetch
 * that marks it last takes over its deletion. On both paths the source registers an id before an
 * observer can subscribe to it. The books sit behind process-wide Instance() objects, so tests can
 * reuse ids only because their local subjects and observers withdraw when destroyed. Recorder's
 * log shows who was called and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/GEventDispatcher.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/GSubjectRegistry.h"

namespace {

constexpr uint32_t kId = 0x80000;
constexpr uint32_t kOtherId = 0x80001;

// Counts live instances so tests see who deleted a queued event, and when.
struct CountedEvent : GEvent {
    CountedEvent(GSubject* source, uint32_t id) : GEvent(source, id) { ++live; }
    // Overrides a virtual destructor, so deleting through a GEvent pointer still lowers the count.
    ~CountedEvent() override { --live; }
    static inline int live = 0;
};

// Records what it receives into a shared log; an optional hook runs inside
// Notify to change the books during delivery.
struct Recorder : GObserver {
    Recorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void Notify(const GEvent& event) override
    {
        // The name is logged before the hook runs, because a hook may destroy this recorder and no
        // member may be touched after that.
        log->push_back(name);
        received.push_back(event.GetId());
        if (hook)
            hook(*this);
    }
    std::string name;
    std::vector<std::string>* log;
    std::vector<uint32_t> received;
    std::function<void(Recorder&)> hook;
};

// Observers ordered by address: delivery follows that order.
std::vector<std::unique_ptr<Recorder>> MakeSorted(int n, std::vector<std::string>* log)
{
    // Names are given out after the sort, so 'a' sits at the lowest address and an alphabetical
    // log means address order, whatever order the allocations came in.
    std::vector<std::unique_ptr<Recorder>> all;
    for (int i = 0; i < n; ++i)
        all.push_back(std::make_unique<Recorder>("", log));
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.get() < b.get(); });
    for (int i = 0; i < n; ++i)
        all[i]->name = std::string(1, static_cast<char>('a' + i));
    return all;
}

std::string Joined(const std::vector<std::string>& log)
{
    std::string s;
    for (auto& part : log)
        s += part;
    return s;
}

TEST(EventSystem, SynchronousRegistrationAndDelivery)
{
    std::vector<std::string> log;
    GSubject source;
    Recorder observer("o", &log);

    EXPECT_FALSE(observer.Observe(kId)) << "nobody registered the id yet";
    EXPECT_TRUE(observer.ObservedIds().empty());
    ASSERT_TRUE(source.RegisterEvent(kId));
    EXPECT_TRUE(observer.Observe(kId));
    EXPECT_TRUE(observer.Observe(kId)) << "a second subscription is harmless";

    // On the direct path an id belongs to one source. A second one can neither register it nor
    // send with it, and an event with a null source is refused as well.
    GSubject intruder;
    EXPECT_FALSE(intruder.RegisterEvent(kId)) << "the first source stays";
    EXPECT_FALSE(SendEvent(GEvent(&intruder, kId)));
    EXPECT_FALSE(SendEvent(GEvent(nullptr, kId)));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(SendEvent(GEvent(&source, kId)));
    EXPECT_EQ(Joined(log), "o") << "subscribed twice, delivered once";

    ASSERT_TRUE(source.RegisterEvent(kOtherId));
    EXPECT_TRUE(SendEvent(GEvent(&source, kOtherId))) << "no observers is still a success";

    // Unregistering makes the observers forget the id; a new registration
    // does not bring them back.
    EXPECT_TRUE(source.UnregisterEvent(kId));
    EXPECT_FALSE(source.UnregisterEvent(kId));
    EXPECT_EQ(observer.ObservedIds().count(kId), 0u);
    ASSERT_TRUE(source.RegisterEvent(kId));
    log.clear();
    EXPECT_TRUE(SendEvent(GEvent(&source, kId)));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(observer.Observe(kId));
    EXPECT_TRUE(SendEvent(GEvent(&source, kId)));
    EXPECT_EQ(Joined(log), "o");
}

TEST(EventSystem, DeliveryFollowsObserverAddresses)
{
    std::vector<std::string> log;
    GSubject source;
    ASSERT_TRUE(source.RegisterEvent(kId));
    auto observers = MakeSorted(5, &log);
    // Subscribe in reverse so order of subscription cannot explain the result.
    for (auto it = observers.rbegin(); it != observers.rend(); ++it)
        ASSERT_TRUE((*it)->Observe(kId));
    EXPECT_TRUE(SendEvent(GEvent(&source, kId)));
    EXPECT_EQ(Joined(log), "abcde");
}

// What an observer does to the books from inside Notify, and who is called.
struct ReentryCase {
    // Also becomes the last part of the test name, so it has to be unique and valid in a name.
    const char* what;
    std::function<void(Recorder& self, std::vector<std::unique_ptr<Recorder>>& all, GSubject& source)> act;
    const char* firstSend;
    const char* secondSend;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const ReentryCase& c, std::ostream* os)
{
    *os << c.what;
}

class EventReentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(EventReentry, DeliveryOutlivesChangesMadeDuringNotify)
{
    const ReentryCase& c = GetParam();
    std::vector<std::string> log;
    GSubject source;
    ASSERT_TRUE(source.RegisterEvent(kId));
    auto all = MakeSorted(4, &log);
    for (auto& r : all)
        ASSERT_TRUE(r->Observe(kId));
    // Limits act to one run, so the second send shows only its lasting effect. The flag drops
    // before the call, so another Notify of b from within act would not start it again.
    bool once = true;
    all[1]->hook = [&](Recorder& self) {
        if (once) {
            once = false;
            c.act(self, all, source);
        }
    };

    EXPECT_TRUE(SendEvent(GEvent(&source, kId)));
    EXPECT_EQ(Joined(log), c.firstSend);
    log.clear();
    // The result is not compared, because UnregistersTheId leaves the id without a source by now.
    SendEvent(GEvent(&source, kId));
    EXPECT_EQ(Joined(log), c.secondSend);
}

// b makes the change after a has been called. A recorder removed before its turn is skipped, and
// one already called keeps its letter: when b removes c the log is "abd" both times, but when b
// removes a the first send still reads "abcd" and only the second shrinks to "bcd".
INSTANTIATE_TEST_SUITE_P(
    Cases, EventReentry,
    ::testing::Values(
        ReentryCase{"StopsItself", [](Recorder& self, auto&, GSubject&) { self.StopObserving(kId); },
                    "abcd", "acd"},
        ReentryCase{"StopsTheNext", [](Recorder&, auto& all, GSubject&) { all[2]->StopObserving(kId); },
                    "abd", "abd"},
        ReentryCase{"StopsAnEarlierOne", [](Recorder&, auto& all, GSubject&) { all[0]->StopObserving(kId); },
                    "abcd", "bcd"},
        ReentryCase{"DestroysTheNext", [](Recorder&, auto& all, GSubject&) { all[2].reset(); },
                    "abd", "abd"},
        ReentryCase{"DestroysItself", [](Recorder&, auto& all, GSubject&) { all[1].reset(); },
                    "abcd", "acd"},
        ReentryCase{"UnregistersTheId", [](Recorder&, auto&, GSubject& s) { s.UnregisterEvent(kId); },
                    "ab", ""},
        ReentryCase{"ReregistersTheId",
                    [](Recorder& self, auto&, GSubject& s) {
                        // Unregistering drops all four subscriptions and only b comes back. The
                        // running delivery does not pick up the new registration, so it ends at
                        // "ab"; the next send logs "b".
                        s.UnregisterEvent(kId);
                        s.RegisterEvent(kId);
                        self.Observe(kId);
                    },
                    "ab", "b"},
        ReentryCase{"SendsAnotherEvent",
                    [](Recorder&, auto& all, GSubject& s) {
                        // The inner send finishes inside b's Notify, so d's letter for kOtherId
                        // lands between b and c: "ab", then "d", then "cd" from the outer
                        // delivery. The next send runs no hook action and is plain "abcd".
                        s.RegisterEvent(kOtherId);
                        all[3]->Observe(kOtherId);
                        SendEvent(GEvent(&s, kOtherId));
                    },
                    "abdcd", "abcd"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(EventSystem, DestroyingEitherSideWithdrawsFromBothPaths)
{
    std::vector<std::string> log;
    auto source = std::make_unique<GSubject>();
    Recorder observer("o", &log);
    ASSERT_TRUE(source->RegisterEvent(kId));
    ASSERT_TRUE(source->RegisterQueuedEvent(kOtherId));
    ASSERT_TRUE(observer.Observe(kId));
    ASSERT_TRUE(observer.ObserveQueued(kOtherId, source.get()));

    // source.get() is null after the reset, and a null source is refused in any case. The old
    // address is kept to show that the pair itself is gone.
    GSubject* raw = source.get();
    source.reset();
    EXPECT_TRUE(observer.ObservedIds().empty());
    EXPECT_TRUE(observer.QueuedSubscriptions().empty());
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kId), nullptr);
    EXPECT_FALSE(GEventDispatcher::Instance().Observe(kOtherId, raw, &observer));

    // Registering kId succeeds here only because the destroyed source gave it up; a direct id with
    // a living source is refused.
    GSubject other;
    ASSERT_TRUE(other.RegisterEvent(kId));
    ASSERT_TRUE(other.RegisterQueuedEvent(kOtherId));
    {
        Recorder gone("g", &log);
        ASSERT_TRUE(gone.Observe(kId));
        ASSERT_TRUE(gone.ObserveQueued(kOtherId, &other));
    }
    EXPECT_TRUE(SendEvent(GEvent(&other, kId)));
    auto* event = new CountedEvent(&other, kOtherId);
    EXPECT_FALSE(PostQueuedEvent(event, false)) << "the destroyed observer left no subscription";
    // The post was refused, so the event still belongs to this test.
    delete event;
    EXPECT_TRUE(log.empty());
}

TEST(EventSystem, QueuedEventGoesToEveryReaderAndTheLastOneOwnsIt)
{
    GSubject window;
    ASSERT_TRUE(window.RegisterQueuedEvent(kId));
    std::vector<std::string> log;
    auto readers = MakeSorted(3, &log);
    for (auto& r : readers)
        ASSERT_TRUE(r->ObserveQueued(kId, &window));
    // Observe answers true to a repeat, ObserveQueued answers false; either way one subscription
    // remains.
    EXPECT_FALSE(readers[0]->ObserveQueued(kId, &window)) << "no pair is recorded twice";
    EXPECT_EQ(readers[0]->QueuedSubscriptions().size(), 1u);

    CountedEvent::live = 0;
    auto* first = new CountedEvent(&window, kId);
    auto* second = new CountedEvent(&window, kId);
    ASSERT_TRUE(PostQueuedEvent(first, false));
    ASSERT_TRUE(PostQueuedEvent(second, false));
    EXPECT_TRUE(log.empty()) << "nothing is delivered before a fetch";

    // Fetch in an order unrelated to posting or addresses.
    const int order[] = {2, 0, 1};
    for (int k = 0; k < 3; ++k) {
        GFetchedEventList list;
        ASSERT_TRUE(readers[order[k]]->FetchQueuedEvents(list));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].event, first) << "posting order is kept";
        EXPECT_EQ(list[1].event, second);
        const bool last = k == 2;
        EXPECT_EQ(list[0].last, last);
        EXPECT_EQ(list[1].last, last);
        EXPECT_EQ(CountedEvent::live, 2) << "no reader sees the event deleted before its fetch";
        EXPECT_FALSE(readers[order[k]]->FetchQueuedEvents(list)) << "a record is read once";
        EXPECT_EQ(list.size(), 2u) << "a failed fetch leaves the list alone";
        // Deletes nothing for k = 0 and k = 1, and both events for k = 2, which takes live from 2
        // to 0. Deleting without looking at last would leave the remaining readers with dangling
        // pointers.
        for (auto& f : list) {
            if (f.last)
                delete f.event;
        }
    }
    EXPECT_EQ(CountedEvent::live, 0);
}

TEST(EventSystem, QueuedPostingRules)
{
    GSubject window;
    GSubject otherWindow;
    std::vector<std::string> log;
    Recorder reader("r", &log);
    Recorder bystander("b", &log);
    ASSERT_TRUE(window.RegisterQueuedEvent(kId));
    EXPECT_FALSE(window.RegisterQueuedEvent(kId));
    ASSERT_TRUE(otherWindow.RegisterQueuedEvent(kId)) << "several sources may share a queued id";
    EXPECT_FALSE(reader.ObserveQueued(kOtherId, &window)) << "id not registered";
    EXPECT_FALSE(reader.ObserveQueued(kId, nullptr));

    CountedEvent::live = 0;
    auto* orphan = new CountedEvent(&window, kId);
    EXPECT_FALSE(PostQueuedEvent(orphan, false)) << "no subscriber: the poster keeps the event";
    EXPECT_FALSE(PostQueuedEvent(nullptr, false));
    delete orphan;

    ASSERT_TRUE(reader.ObserveQueued(kId, &window));
    ASSERT_TRUE(bystander.ObserveQueued(kId, &otherWindow));
    // With true as the second argument Notify runs before the call returns, and the poster keeps
    // the event even on success, so it is deleted below.
    auto* now = new CountedEvent(&window, kId);
    EXPECT_TRUE(PostQueuedEvent(now, true));
    EXPECT_EQ(Joined(log), "r") << "immediate delivery reaches only this source's observers";
    GFetchedEventList list;
    EXPECT_FALSE(reader.FetchQueuedEvents(list)) << "immediate delivery queues nothing";
    delete now;

    // Stopping for one source leaves the other; a null source stops them all.
    ASSERT_TRUE(reader.ObserveQueued(kId, &otherWindow));
    EXPECT_TRUE(reader.StopObservingQueued(kId, &window));
    EXPECT_EQ(reader.QueuedSubscriptions().size(), 1u);
    // The reader has one subscription left, the one for otherWindow. The null source removes it,
    // so the next post reaches only b.
    EXPECT_TRUE(GEventDispatcher::Instance().StopObserving(kId, nullptr, &reader));
    log.clear();
    auto* later = new CountedEvent(&otherWindow, kId);
    ASSERT_TRUE(PostQueuedEvent(later, true));
    EXPECT_EQ(Joined(log), "b");
    delete later;

    // Unregistering a source makes its subscribers forget the pair.
    EXPECT_TRUE(otherWindow.UnregisterQueuedEvent(kId));
    EXPECT_TRUE(bystander.QueuedSubscriptions().empty());
    EXPECT_EQ(CountedEvent::live, 0);
}

TEST(EventSystem, ObserverDestroyedBeforeFetchingStillLetsTheEventBeFreed)
{
    GSubject window;
    ASSERT_TRUE(window.RegisterQueuedEvent(kId));
    std::vector<std::string> log;
    Recorder survivor("s", &log);
    auto leaver = std::make_unique<Recorder>("l", &log);
    auto alone = std::make_unique<Recorder>("a", &log);
    ASSERT_TRUE(survivor.ObserveQueued(kId, &window));
    ASSERT_TRUE(leaver->ObserveQueued(kId, &window));

    CountedEvent::live = 0;
    ASSERT_TRUE(PostQueuedEvent(new CountedEvent(&window, kId), false));
    // Two readers were outstanding. Destroying this one settles its share, so the survivor's fetch
    // becomes the last.
    leaver.reset();
    GFetchedEventList list;
    ASSERT_TRUE(survivor.FetchQueuedEvents(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].last) << "the gone reader counts as having read it";
    delete list[0].event;

    // An event only a destroyed observer would have read is freed with it.
    ASSERT_TRUE(survivor.StopObservingQueued(kId, &window));
    // The only subscriber now. No other reader could be told to delete the next event, so it has
    // to go when this one is destroyed.
    ASSERT_TRUE(alone->ObserveQueued(kId, &window));
    ASSERT_TRUE(PostQueuedEvent(new CountedEvent(&window, kId), false));
    EXPECT_EQ(CountedEvent::live, 1);
    alone.reset();
    EXPECT_EQ(CountedEvent::live, 0);
}

// A static observer is destroyed during program exit, after main; the books
// must still be there for it to withdraw from.
struct StaticObserver : GObserver {
    void Notify(const GEvent&) override {}
};
// Objects in one file are destroyed in reverse order of definition: the source goes first and
// takes its subscriptions with it, then the observer withdraws from the books.
StaticObserver g_staticObserver;
GSubject g_staticSource;

TEST(EventSystem, StaticObserversCanSubscribe)
{
    // This id stays registered until exit. Using kId here would make RegisterEvent(kId) fail in
    // tests that run later.
    ASSERT_TRUE(g_staticSource.RegisterEvent(0x7F0000));
    ASSERT_TRUE(g_staticSource.RegisterQueuedEvent(0x7F0000));
    EXPECT_TRUE(g_staticObserver.Observe(0x7F0000));
    EXPECT_TRUE(g_staticObserver.ObserveQueued(0x7F0000, &g_staticSource));
}

}  // namespace
