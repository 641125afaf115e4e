// The routing rules of the control tree and the paint manager, one table per
// rule: notifications and their results, animation repaints, the move result
// and the captured child, wheel and key routing inside a container, child
// ticks, reflected native-child messages and window messages that controls
// see first.
#include <gtest/gtest.h>

#include <vector>

#include "PaintTestWindow.h"
#include "PelkMessages.h"
#include "ScopedControlClass.h"

using Pelk::MControl;

namespace {

// A parent that answers notifications with a chosen result and records them
// and the repaint requests of its children.
class AnsweringParent : public Pelk::MObject {
public:
    explicit AnsweringParent(LRESULT answer = 0) : m_answer(answer) {}
    // The call is recorded before the answer is returned, so a case can check both that the
    // notification arrived and that its result came back unchanged.
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        notes.push_back({id, code, wParam, lParam});
        return m_answer;
    }
    LRESULT OnControlUpdate(CRect rect, int flag, MControl*) override {
        updates.push_back({rect, flag});
        return 0;
    }
    // OnBaseMessage and OnControlUpdate fill these structs by brace initialisation, so the field
    // order must stay in step with the order of values there.
    struct Note { UINT id, code; WPARAM wParam; LPARAM lParam; };
    struct Update { CRect rect; int flag; };
    std::vector<Note> notes;
    std::vector<Update> updates;

private:
    LRESULT m_answer;
};

// A control whose own handlers answer as a case wants and log who was asked.
class RuleControl : public MControl {
public:
    // Builds a control with all three trailing MControl arguments set to 1. The log is optional;
    // controls that share one write their ids into a single sequence, which is how the cases check
    // the order of asking.
    RuleControl(Pelk::MObject* parent, UINT id, CRect rect, std::vector<UINT>* log = nullptr)
        : MControl(parent, id, rect, 1, 1, 1), m_log(log) {}
    // Lets a case choose visibility and enabling from the start. No log is attached here, so Asked
    // only counts.
    RuleControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {}
    void DrawControl(HDC&, CRect) override {}
    // The four input handlers all go through Asked, so a mouse move is counted and logged like a
    // wheel turn or a key. Cases that prepare a capture with a move must therefore clear the log
    // afterwards.
    int OnControlMouseMove(UINT, CPoint) override { return Asked(moveAnswer); }
    int OnControlScroll(int, UINT, CPoint) override { return Asked(scrollAnswer); }
    int OnControlKeyDown(UINT, UINT, UINT) override { return Asked(keyAnswer); }
    int OnControlTimer() override { return Asked(tickAnswer); }
    // Returns the counter shared by the move, scroll, key and tick handlers. It stands for key
    // calls only where a case has sent the control no other input.
    int OnControlKeyDownCount() const { return m_asked; }
    // The message is recorded before the comparison, so a control that takes a message still shows
    // it in seen. With takeMessage left at 0, any message with a nonzero number is declined.
    LRESULT OnWindowMessage(UINT message, WPARAM, LPARAM) override {
        seen.push_back(message);
        return message == takeMessage ? 1 : 0;
    }
    MControl* Add(MControl* child) { return AdoptChild(child); }
    void Press(int pressed) { m_pressed = pressed; }

    int moveAnswer = 0, scrollAnswer = 0, keyAnswer = 0, tickAnswer = 0;
    UINT takeMessage = 0;
    std::vector<UINT> seen;

private:
    // Counting and logging come before the answer, so a handler that declines with 0 leaves the
    // same trace as one that accepts. The expected id lists depend on this.
    int Asked(int answer) {
        ++m_asked;
        if (m_log) m_log->push_back(m_id);
        return answer;
    }
    // Points to a vector owned by the test, or is null. The tests declare the vector before the
    // container, so it outlives the controls that write to it.
    std::vector<UINT>* m_log = nullptr;
    int m_asked = 0;
};

// The container starts at the origin and the two children do not overlap. So (20, 20) hits only
// the first child, (60, 20) only the second, (90, 90) the container but neither child, and (150,
// 20) lies outside all three.
const CRect kContainer(0, 0, 100, 100);
const CRect kFirst(10, 10, 40, 40);
const CRect kSecond(50, 10, 80, 40);

} // namespace

TEST(RoutingRules, NotificationsTravelToTheParentAndBringItsResult) {
    const struct {
        const char* name;
        int parentKind; // 0 none, 1 a window answering 42, 2 a plain control
        LRESULT expected;
        bool recorded;
    } cases[] = {
        {"window parent", 1, 42, true},
        {"plain control parent reaches nobody", 2, 0, false},
        {"no parent", 0, 0, false},
    };
    for (const auto& c : cases) {
        AnsweringParent window(42);
        // This control has the answering window as its own parent. When it serves as the parent in
        // the second case, an empty window.notes shows that the notification did not climb two
        // levels.
        RuleControl plain(&window, 50, kContainer);
        Pelk::MObject* parent = c.parentKind == 1 ? static_cast<Pelk::MObject*>(&window)
                                : c.parentKind == 2 ? static_cast<Pelk::MObject*>(&plain)
                                                    : nullptr;
        RuleControl control(parent, 7, kFirst);
        // Only the code and the two parameters are passed in; the id 7 expected in the note must
        // come from the control itself. The answer 42 differs from the 0 of the other cases, so it
        // can only stem from the window.
        EXPECT_EQ(c.expected, control.SendMessageW(Pelk::NOTIFY_CLICKED, 3, 4)) << c.name;
        ASSERT_EQ(c.recorded ? 1u : 0u, window.notes.size()) << c.name;
        if (c.recorded) {
            EXPECT_EQ(7u, window.notes[0].id);
            EXPECT_EQ(static_cast<UINT>(Pelk::NOTIFY_CLICKED), window.notes[0].code);
            EXPECT_EQ(3u, window.notes[0].wParam);
            EXPECT_EQ(4, window.notes[0].lParam);
        }
    }
}

TEST(RoutingRules, AnimationRepaintsSwitchTheAnimationAndKeepTheCache) {
    const struct {
        // Flag 0 is expected to switch the animation on and flag 1 to leave it off, with a repaint
        // request either way. A hidden control is expected to do neither unless force is 1.
        int visible, flag, force;
        bool request;
        int animate;
    } cases[] = {
        {1, 0, 0, true, 1},
        {1, 1, 0, true, 0},
        {0, 0, 0, false, 0},
        {0, 0, 1, true, 1},
    };
    for (const auto& c : cases) {
        AnsweringParent parent;
        RuleControl control(&parent, 1, kFirst, c.visible, 1);
        control.UpdateAControl(c.flag, c.force);
        EXPECT_EQ(c.animate, control.IsAnimate()) << "visible " << c.visible << " flag " << c.flag;
        ASSERT_EQ(c.request ? 1u : 0u, parent.updates.size());
        if (c.request) {
            // The expected flag is 0 in each requesting case, even where UpdateAControl was called
            // with 1: the argument steers the animation and is not passed on to the parent.
            EXPECT_EQ(0, parent.updates[0].flag) << "the cached image stays valid";
            EXPECT_EQ(kFirst, parent.updates[0].rect);
        }
    }
}

TEST(RoutingRules, MoveResultAndCapturedChild) {
    // The last two rows separate result from capture. At (90, 90) a child that answers 1 makes the
    // container return 1 without being captured, and a captured child that answers 0 is released
    // while the container still returns 1.
    const struct {
        const char* name;
        CPoint point;
        int childAnswer;
        bool startCaptured; // a previous move left the child captured
        int expected;
        bool captured;
    } cases[] = {
        {"child under the point takes it", {20, 20}, 1, false, 1, true},
        {"child under the point declines", {20, 20}, 0, false, 0, false},
        {"child takes a point outside itself", {90, 90}, 1, false, 1, false},
        {"leaving the captured child", {90, 90}, 0, true, 1, false},
    };
    for (const auto& c : cases) {
        AnsweringParent parent;
        RuleControl container(&parent, 10, kContainer);
        auto* child = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 11, kFirst)));
        // The capture is set up through a real move over the child, with its answer at 1 for that
        // move. The answer the case wants is set only afterwards, or the last row would never see
        // the child decline.
        if (c.startCaptured) {
            child->moveAnswer = 1;
            container.OnMouseMove(0, CPoint(20, 20));
            ASSERT_EQ(child, container.GetCapturedChild()) << c.name;
        }
        child->moveAnswer = c.childAnswer;
        EXPECT_EQ(c.expected, container.OnMouseMove(0, c.point)) << c.name;
        EXPECT_EQ(c.captured ? child : nullptr, container.GetCapturedChild()) << c.name;
    }
}

TEST(RoutingRules, WheelInsideAContainer) {
    // The asked column lists ids in calling order: 10 is the container, 11 and 12 its children. In
    // the last row the container and the second child would both answer 1, yet the result stays 0
    // and only 11 is logged, because the captured child's refusal ends the search.
    const struct {
        const char* name;
        CPoint point;
        int enabled, own, first, second;
        bool firstCaptured;
        int expected;
        std::vector<UINT> asked;
    } cases[] = {
        {"the container takes it first", {20, 20}, 1, 1, 1, 1, false, 1, {10}},
        {"then the child under the point", {20, 20}, 1, 0, 1, 1, false, 1, {10, 11}},
        {"a child elsewhere is not asked", {60, 20}, 1, 0, 1, 1, false, 1, {10, 12}},
        {"outside the container nobody", {150, 20}, 1, 1, 1, 1, false, 0, {}},
        {"a disabled container nobody", {20, 20}, 0, 1, 1, 1, false, 0, {}},
        {"the captured child's answer stands", {20, 20}, 1, 1, 0, 1, true, 0, {11}},
    };
    for (const auto& c : cases) {
        AnsweringParent parent;
        std::vector<UINT> log;
        RuleControl container(&parent, 10, kContainer, &log);
        auto* first = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 11, kFirst, &log)));
        auto* second = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 12, kSecond, &log)));
        if (c.firstCaptured) {
            first->moveAnswer = 1;
            container.OnMouseMove(0, CPoint(20, 20));
            // The preparing move has already logged ids through Asked. Clearing here leaves only
            // those asked about the wheel.
            log.clear();
        }
        container.scrollAnswer = c.own;
        first->scrollAnswer = c.first;
        second->scrollAnswer = c.second;
        // Only the container is disabled; the children keep their state and would answer 1. The
        // empty log in that case shows that the wheel stops before reaching them.
        container.SetEnabled(c.enabled);
        EXPECT_EQ(c.expected, container.OnScroll(1, 1, c.point)) << c.name;
        EXPECT_EQ(c.asked, log) << c.name;
    }
}

TEST(RoutingRules, KeysInsideAContainer) {
    const struct {
        const char* name;
        bool firstCaptured;
        // The answers stand in the order first, own, second, unlike the wheel table, which starts
        // with own. Unlike the wheel, a key refused by the captured child goes on to the
        // container, as the log {11, 10} shows.
        int first, own, second;
        int expected;
        std::vector<UINT> asked;
    } cases[] = {
        {"the captured child first", true, 1, 1, 1, 1, {11}},
        {"then the container itself", true, 0, 1, 1, 1, {11, 10}},
        {"then the children in order", false, 0, 0, 1, 1, {10, 11, 12}},
        {"nobody takes it", false, 0, 0, 0, 0, {10, 11, 12}},
    };
    for (const auto& c : cases) {
        AnsweringParent parent;
        std::vector<UINT> log;
        RuleControl container(&parent, 10, kContainer, &log);
        auto* first = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 11, kFirst, &log)));
        auto* second = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 12, kSecond, &log)));
        if (c.firstCaptured) {
            first->moveAnswer = 1;
            container.OnMouseMove(0, CPoint(20, 20));
            log.clear();
        }
        first->keyAnswer = c.first;
        container.keyAnswer = c.own;
        second->keyAnswer = c.second;
        EXPECT_EQ(c.expected, container.OnKeyDown('K', 1, 0)) << c.name;
        EXPECT_EQ(c.asked, log) << c.name;
    }
}

TEST(RoutingRules, TicksReachRunningVisibleChildren) {
    const struct {
        const char* name;
        // Both runTimer and visible must be 1 for the child to be ticked. The second row keeps
        // being asked apart from the result: the child is ticked, but with both answers 0 the
        // container returns 0.
        int runTimer, visible, childAnswer, own;
        bool ticked;
        int expected;
    } cases[] = {
        {"running and visible", 1, 1, 1, 0, true, 1},
        {"running, visible, nothing changed", 1, 1, 0, 0, true, 0},
        {"not running", 0, 1, 1, 0, false, 0},
        {"hidden", 1, 0, 1, 0, false, 0},
        {"the container's own change", 0, 1, 0, 1, false, 1},
    };
    for (const auto& c : cases) {
        AnsweringParent parent;
        std::vector<UINT> log;
        RuleControl container(&parent, 10, kContainer, &log);
        auto* child = static_cast<RuleControl*>(container.Add(new RuleControl(&container, 11, kFirst, &log)));
        child->SetRunTimer(c.runTimer);
        child->SetVisible(c.visible, 0);
        child->tickAnswer = c.childAnswer;
        container.tickAnswer = c.own;
        EXPECT_EQ(c.expected, container.OnTimer()) << c.name;
        // The container's own handler is expected in every case and ahead of the child, so the
        // list is {10} or {10, 11}.
        const std::vector<UINT> asked = c.ticked ? std::vector<UINT>{10, 11} : std::vector<UINT>{10};
        EXPECT_EQ(asked, log) << c.name;
    }
}

namespace {

// A native child window that records the reflected messages and answers each
// with its number plus one.
LRESULT CALLBACK ReflectedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= Pelk::PELK_WM_REFLECT_OFFSET) {
        auto* seen = reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The user data is still zero while CreateWindowExW runs, since NativeChild stores the
        // pointer only after the window exists.
        if (seen) seen->push_back(message);
        // Adding one gives each message its own nonzero answer, so a matching result proves that
        // the child's reply was handed back.
        return message + 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND NativeChild(HWND parent, std::vector<UINT>* seen) {
    // A static initialiser runs once per process. The class is thus registered on the first call
    // only, as a second registration under the same name would fail.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.lpfnWndProc = &ReflectedProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PelkReflectedChild";
        return RegisterClassExW(&windowClass);
    }();
    (void)registered;
    HWND child = CreateWindowExW(0, L"PelkReflectedChild", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(seen));
    return child;
}

} // namespace

TEST(RoutingRules, NativeChildMessagesAreReflectedToTheChild) {
    PaintTestWindow window(60, 40);
    std::vector<UINT> seen;
    HWND child = NativeChild(window.Handle(), &seen);
    ASSERT_NE(nullptr, child);
    const struct {
        UINT message;
        bool toChild;
        UINT reflected;
    } cases[] = {
        {WM_COMMAND, true, Pelk::PELK_WM_REFLECTED_COMMAND},
        {WM_CTLCOLOREDIT, true, Pelk::PELK_WM_REFLECTED_CTLCOLOREDIT},
        {WM_CTLCOLORSTATIC, true, Pelk::PELK_WM_REFLECTED_CTLCOLORSTATIC},
        {WM_COMMAND, false, 0},
    };
    for (const auto& c : cases) {
        seen.clear();
        // Windows passes the control's handle in lParam for these messages. A WM_COMMAND with 0
        // there, as a menu sends it, names no child to reflect to.
        const LPARAM from = c.toChild ? reinterpret_cast<LPARAM>(child) : 0;
        const LRESULT result = window.Manager().OnWindowMessage(c.message, 5, from);
        if (c.toChild) {
            EXPECT_EQ(static_cast<LRESULT>(c.reflected + 1), result) << std::hex << c.message;
            EXPECT_EQ(std::vector<UINT>{c.reflected}, seen);
        } else {
            EXPECT_EQ(0, result) << "not consumed without a child";
            EXPECT_TRUE(seen.empty());
        }
    }
    // The child holds a pointer to seen, which is destroyed before window because it was declared
    // later. Destroying the child first keeps its procedure from using a dead vector.
    DestroyWindow(child);
}

TEST(RoutingRules, ControlsSeeWindowMessagesFirst) {
    // The casts to RuleControl below rely on Create building that type for this class name, so
    // this object has to stay in scope for the whole loop.
    ScopedControlClass<RuleControl, Pelk::ConstructorForm::VisibleEnabled> rules(L"CArea");
    const struct {
        const char* name;
        UINT message;
        // These hold the message number each control should take, with 0 for none, and are copied
        // into takeMessage.
        UINT firstTakes, secondTakes;
        LRESULT expected;
        bool secondSees, routed;
    } cases[] = {
        {"nobody takes the key: it is routed", WM_KEYDOWN, 0, 0, 1, true, true},
        {"the first takes it: nothing more", WM_KEYDOWN, WM_KEYDOWN, 0, 0, false, false},
        {"the second takes it: not routed", WM_KEYDOWN, 0, WM_KEYDOWN, 0, true, false},
        {"a taken paint is not painted here", WM_PAINT, WM_PAINT, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        PaintTestWindow window(120, 60);
        auto* first = static_cast<RuleControl*>(window.Create(L"CArea", 1, kFirst));
        auto* second = static_cast<RuleControl*>(window.Create(L"CArea", 2, kSecond));
        ASSERT_TRUE(first && second);
        first->takeMessage = c.firstTakes;
        second->takeMessage = c.secondTakes;
        first->keyAnswer = 0;
        second->keyAnswer = 0;
        const LRESULT result = window.Manager().OnWindowMessage(c.message, 'A', 0);
        EXPECT_EQ(c.expected, result) << c.name;
        // The first control must have seen exactly this one message, also in the cases where it
        // takes it. A fresh window per case keeps the list from growing across cases.
        EXPECT_EQ(std::vector<UINT>{c.message}, first->seen) << c.name;
        EXPECT_EQ(c.secondSees, !second->seen.empty()) << c.name;
        // The counter rises only through the input handlers, so it tells something about routing
        // for the key cases alone. The first control declines the key with 0 and is still counted
        // once it is asked.
        if (c.message == WM_KEYDOWN) {
            EXPECT_EQ(c.routed, first->OnControlKeyDownCount() > 0) << c.name;
        }
    }
}
