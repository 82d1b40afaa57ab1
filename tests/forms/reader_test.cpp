// The window-definition reader: its passes and their order, every kind of value, and every fault
// it must name instead of dropping.
#include "forms/reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/exceptions.h"
#include "forms/bind.h"
#include "forms/properties.h"
#include "hello/form.h"
#include "tests/support/box_recorder.h"

namespace {

using base::PropValue;

// Each test has forms::LoadDefinition read a JSON text into a root component, then checks the
// fields its setters filled, the error it threw, or the order of the steps. TProbe and TProbeRoot
// append a line to this one shared log at each step, so a whole run can be compared as a list. The
// classes must be in the ClassRegistry before a definition is read, which the Reader fixture sees
// to; it also clears the log before each test. ReaderFault runs one faulty definition per case on
// the same fixture, and the last test reads a real program window instead.
std::vector<std::string> log;

// A component that logs each step the reader takes with it.
class TProbe : public base::TComponent {
public:
    // Only the owner is known at construction, so this entry carries no component name; the later
    // ones do.
    explicit TProbe(base::TComponent* owner) : base::TComponent(owner) { log.push_back("create"); }
    std::string ClassName() const override { return "TProbe"; }

    void SetNumber(int v) {
        log.push_back("set " + Name() + ".Number " + std::to_string(v));
        number = v;
    }
    // Stands for a setter that refuses a value. It throws before storing, and the reader is
    // expected to put the place in front of the message: "Error reading P1.Picky: Picky must not
    // be negative".
    void SetPicky(int v) {
        if (v < 0) {
            throw base::EReadError("Picky must not be negative");
        }
        picky = v;
    }
    void SetCaption(std::string v) { caption = std::move(v); }
    void SetKind(const std::string& v) { kind = v; }
    void SetFlag(bool v) { flag = v; }
    void SetFlags(const std::vector<std::string>& v) { flags = v; }
    // Font and Params are kept as the PropValue the reader hands over, so that a test can look up
    // their members itself.
    void SetFont(const PropValue& v) { font = v; }
    void SetParams(const PropValue& v) { params = v; }
    // There is no setter for the list: the property is registered with this accessor and the texts
    // go into the list it returns.
    base::TStrings& Lines() { return lines; }
    // Takes a TProbe only, so a reference to a TPlain is a fault; SetLink below takes any
    // component, the root included.
    void SetPartner(TProbe* p) {
        log.push_back("ref " + Name() + ".Partner " + (p ? p->Name() : "null"));
        partner = p;
    }
    void SetLink(base::TComponent* c) { link = c; }
    // Overriding this is what lets a TProbe be nested; TPlain leaves it alone and is refused. The
    // parent must not be null, since its name is read for the log.
    void SetParentComponent(base::TComponent* parent) override {
        log.push_back("nest " + Name() + " under " + parent->Name());
        nestedUnder = parent;
    }
    // Logs first and then runs the base's own Loaded, so the override adds the entry without
    // replacing the base's work.
    void Loaded() override {
        log.push_back("loaded " + Name());
        base::TComponent::Loaded();
    }

    int number = 0;
    int picky = 0;
    std::string caption;
    std::string kind;
    bool flag = false;
    std::vector<std::string> flags;
    PropValue font;
    PropValue params;
    base::TStrings lines;
    TProbe* partner = nullptr;
    base::TComponent* link = nullptr;
    base::TComponent* nestedUnder = nullptr;
    base::TNotifyEvent OnPing;
    // Differs from OnPing in its signature, which makes it possible to test that a handler of the
    // wrong kind is refused. The count is passed by reference, so a handler changes the caller's
    // variable.
    std::function<void(int& count)> OnCount;
};

// A component that may not be nested under another (the default of base::TComponent).
class TPlain : public base::TComponent {
public:
    using base::TComponent::TComponent;
    std::string ClassName() const override { return "TPlain"; }
};

// The root: a window class in miniature, with a handler table built by Bind.
class TProbeRoot : public base::TComponent {
public:
    std::string ClassName() const override { return "TProbeRoot"; }
    // Only logs: the tests need the root's place in the order, not its value.
    void SetNumber(int v) { log.push_back("set " + Name() + ".Number " + std::to_string(v)); }
    // The words "loaded root" set this entry apart from the "loaded" entries of the components.
    void Loaded() override {
        log.push_back("loaded root " + Name());
        base::TComponent::Loaded();
    }
    void Ping(base::TComponent* sender) { pings.push_back(sender->Name()); }
    void Count(int& count) { count += 10; }
    // The table is built on each call and binds the handlers to this very object. Each entry keeps
    // its own signature inside the std::any, which is how Ping given to OnCount can be told from a
    // handler that fits.
    std::any FindHandler(const std::string& name) const override {
        return forms::LookupHandler(name, {
                                              {"Ping", forms::Bind(this, &TProbeRoot::Ping)},
                                              {"Count", forms::Bind(this, &TProbeRoot::Count)},
                                          });
    }
    std::vector<std::string> pings;
    base::TNotifyEvent OnPing;
};

class Reader : public testing::Test {
protected:
    // GoogleTest calls this once per suite before its first test. ReaderFault inherits it, so the
    // same classes are registered again when both suites run in one process.
    static void SetUpTestSuite() {
        auto& registry = base::ClassRegistry::Instance();
        auto& probe = registry.Register("TProbe", "", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TProbe(owner));
        });
        namespace props = forms::props;
        // The helper chosen for a property decides which JSON value it takes: a single value, an
        // identifier, a set, a list of texts, an object, the name of a component or the name of a
        // handler. A new TProbe property has to be listed here before a definition can use it.
        forms::AddProperties(probe, {
                                        {"Number", props::Value(&TProbe::SetNumber)},
                                        {"Picky", props::Value(&TProbe::SetPicky)},
                                        {"Caption", props::Value(&TProbe::SetCaption)},
                                        {"Kind", props::Ident(&TProbe::SetKind)},
                                        {"Flag", props::Value(&TProbe::SetFlag)},
                                        {"Flags", props::Set(&TProbe::SetFlags)},
                                        {"Lines", props::Lines(&TProbe::Lines)},
                                        {"Font", props::Object(&TProbe::SetFont)},
                                        {"Params", props::Object(&TProbe::SetParams)},
                                        {"Partner", props::Reference(&TProbe::SetPartner)},
                                        {"Link", props::Reference(&TProbe::SetLink)},
                                        {"OnPing", props::Event(&TProbe::OnPing)},
                                        {"OnCount", props::Event(&TProbe::OnCount)},
                                    });
        // Params was added with the same helper as Font, which would make it a single object; this
        // turns it into a list of objects. The key is the lower-case form of the name given above.
        probe.properties["params"].kind = base::PropKind::ObjectList;
        // Without a factory the class is known but cannot be created, which gives a different
        // error from that of an unknown class.
        registry.Register("TAbstractProbe", "TProbe", nullptr);
        registry.Register("TPlain", "", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TPlain(owner));
        });
        // The root needs no factory either: the test makes it itself and LoadDefinition fills the
        // existing object.
        auto& root = registry.Register("TProbeRoot", "", nullptr);
        forms::AddProperties(root, {{"Number", props::Value(&TProbeRoot::SetNumber)},
                                    {"OnPing", props::Event(&TProbeRoot::OnPing)}});
    }
    // The log outlives the fixture, so entries of an earlier test would spoil the exact
    // comparison.
    void SetUp() override { log.clear(); }

    // Both arguments are fragments without their outer brackets: list items for the components,
    // object members for the properties. With both empty the result is still valid JSON, with {}
    // and [].
    static std::string Definition(const std::string& components, const std::string& props = "") {
        return R"({"class": "TProbeRoot", "name": "Root", "properties": {)" + props +
               R"(}, "components": [)" + components + "]}";
    }
    // Gives null for a component of another class as well as for a name that is not found.
    TProbe* Probe(const std::string& name) {
        return dynamic_cast<TProbe*>(root.FindComponent(name));
    }

    // GoogleTest makes a new fixture for each test, so every test starts with a root that owns
    // nothing.
    TProbeRoot root;
};

TEST_F(Reader, RunsThePassesInOrderRootFirstThenComponentsInDefinitionOrder) {
    // A names its Partner before its Number and B the other way round. The log must come out alike
    // for both, which shows that the kind of a property, not its position in the text, decides the
    // pass.
    std::string json = Definition(R"(
        {"name": "A", "class": "TProbe", "properties": {"Partner": "B", "Number": 1},
         "components": [{"name": "A1", "class": "TProbe", "properties": {"Number": 11}}]},
        {"name": "B", "class": "TProbe", "properties": {"Number": 2, "Partner": "A"}})",
                                  R"("Number": 0)");
    // The callback runs between the creation of the components and the first property, so its
    // entry marks that border in the log.
    forms::LoadDefinition(root, json, [] { log.push_back("created"); });
    // Creation goes depth first: A, then A1 with its nesting at once, then B. Plain values follow
    // from the root down, then the references of all components, and at the end Loaded, where the
    // root comes last although its values were set first.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "create",
                       "create",
                       "nest A1 under A",
                       "create",
                       "created",
                       "set Root.Number 0",
                       "set A.Number 1",
                       "set A1.Number 11",
                       "set B.Number 2",
                       "ref A.Partner B",
                       "ref B.Partner A",
                       "loaded A",
                       "loaded A1",
                       "loaded B",
                       "loaded root Root",
                   }));
}

TEST_F(Reader, NestedComponentsAreOwnedByTheRootAndAttachedToTheirParent) {
    forms::LoadDefinition(root, Definition(R"(
        {"name": "ADOTable1", "class": "TProbe", "components": [
            {"name": "ADOTable1DSDesigner", "class": "TProbe"},
            {"name": "ADOTable1DSDesigner2", "class": "TProbe"}]},
        {"name": "DataSource1", "class": "TProbe"})"));
    std::vector<std::string> names;
    for (base::TComponent* c : root.Components()) {
        names.push_back(c->Name());
    }
    // The order of ownership is that of the definition, each component directly followed by those
    // nested in it.
    EXPECT_EQ(names, (std::vector<std::string>{"ADOTable1", "ADOTable1DSDesigner",
                                               "ADOTable1DSDesigner2", "DataSource1"}));
    EXPECT_EQ(Probe("ADOTable1DSDesigner2")->Owner(), &root);
    EXPECT_EQ(Probe("ADOTable1DSDesigner2")->nestedUnder, Probe("ADOTable1"));
    // A component at the top level gets no SetParentComponent call, not even with the root, so the
    // field keeps its initial null.
    EXPECT_EQ(Probe("DataSource1")->nestedUnder, nullptr);
}

TEST_F(Reader, ClearsTheLoadingFlagsOnlyInTheLastPass) {
    bool loadingWhileCreated = false;
    // The callback is the only point where a test can look in between the passes; A already exists
    // there, so it can be asked for its flag.
    forms::LoadDefinition(root, Definition(R"({"name": "A", "class": "TProbe"})"), [&] {
        loadingWhileCreated = root.Loading() && root.FindComponent("A")->Loading();
    });
    EXPECT_TRUE(loadingWhileCreated);
    EXPECT_FALSE(root.Loading());
    EXPECT_FALSE(Probe("A")->Loading());
}

TEST_F(Reader, GivesEachValueInTheKindItsPropertyDeclares) {
    // The class "tprobe" and the property "caption" are written in another case than registered on
    // purpose: names match without regard to case. The same holds for the members of an object, as
    // Find("name") shows below.
    forms::LoadDefinition(root, Definition(R"(
        {"name": "A", "class": "tprobe", "properties": {
            "caption": "上一笔", "Kind": "ctStatic", "Flag": true,
            "Flags": ["dgEditing", "dgTitles"], "Lines": ["语文", "英语", "数学"],
            "Font": {"Name": "宋体", "Height": -13, "Style": ["fsBold"]},
            "Params": [{"Name": "depID", "Size": 510, "Attributes": ["paNullable"]}]}})"));
    TProbe* a = Probe("A");
    EXPECT_EQ(a->caption, "上一笔");
    EXPECT_EQ(a->kind, "ctStatic");
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->flags, (std::vector<std::string>{"dgEditing", "dgTitles"}));
    EXPECT_EQ(a->lines.Lines(), (std::vector<std::string>{"语文", "英语", "数学"}));
    EXPECT_EQ(a->font.Find("name")->AsText(), "宋体");
    EXPECT_EQ(a->font.Find("Height")->AsInt(), -13);
    EXPECT_EQ(a->font.Find("Style")->AsTextList(), (std::vector<std::string>{"fsBold"}));
    // Ends the test if the list has another size, since its first item is read next.
    ASSERT_EQ(a->params.list.size(), 1u);
    const PropValue& param = a->params.list[0];
    EXPECT_EQ(param.Find("Name")->AsText(), "depID");
    EXPECT_EQ(param.Find("Size")->AsInt(), 510);
    EXPECT_EQ(param.Find("Attributes")->AsTextList(), (std::vector<std::string>{"paNullable"}));
}

TEST_F(Reader, BindsEventsToTheRootsHandlersOfTheirOwnSignature) {
    // A asks for "ping" and the root for "Ping"; both must reach the same method.
    forms::LoadDefinition(root, Definition(R"(
        {"name": "A", "class": "TProbe", "properties": {"OnPing": "ping", "OnCount": "Count"}})",
                                           R"("OnPing": "Ping")"));
    TProbe* a = Probe("A");
    ASSERT_TRUE(a->OnPing);
    a->OnPing(a);
    int count = 1;
    a->OnCount(count);
    // Count adds 10 to the caller's variable: 1 becomes 11, so the reference passes through the
    // bound handler intact.
    EXPECT_EQ(count, 11);
    ASSERT_TRUE(root.OnPing);
    root.OnPing(&root);
    // Both events end in the root's Ping, and the sender tells them apart.
    EXPECT_EQ(root.pings, (std::vector<std::string>{"A", "Root"}));
}

// The root is not in its own list of components, yet its name can be referred to. B stands after A
// and is still found, because references wait until every component exists.
TEST_F(Reader, AReferenceMayNameTheRootOrAComponentDefinedLater) {
    forms::LoadDefinition(root, Definition(R"(
        {"name": "A", "class": "TProbe", "properties": {"Link": "Root", "Partner": "B"}},
        {"name": "B", "class": "TProbe"})"));
    EXPECT_EQ(Probe("A")->link, &root);
    EXPECT_EQ(Probe("A")->partner, Probe("B"));
}

// One faulty definition with the complete message expected for it; `what` only labels the case in
// the test output.
struct FaultCase {
    const char* what;
    std::string json;
    std::string message;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of FaultCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.what;
}

class ReaderFault : public Reader, public testing::WithParamInterface<FaultCase> {};

// The whole message is compared, so a changed wording or place fails the case. An exception of
// another type is not caught here and fails the test too.
TEST_P(ReaderFault, IsAnErrorNamingWhereItIs) {
    try {
        forms::LoadDefinition(root, GetParam().json);
        FAIL() << "no error";
    } catch (const base::EReadError& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

// Same text as Reader::Definition, but free: the cases below are built outside the fixture, where
// its protected member cannot be reached.
std::string Def(const std::string& components, const std::string& props = "") {
    return R"({"class": "TProbeRoot", "name": "Root", "properties": {)" + props +
           R"(}, "components": [)" + components + "]}";
}

// Misspellings such as Captoin, TDBGridd and propertes are the faults under test and must stay.
// The place in a message is the component's name, followed by the property and its member, as in
// P1.Font.Name; a fault in the name itself or in a component's set of members is given by index,
// as in components[0]. For malformed JSON it is an offset counted from 0: 39 is the quote that
// opens "components", where the comma is absent.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderFault,
    testing::Values(
        FaultCase{"unknown class", Def(R"({"name": "DBGrid1", "class": "TDBGridd"})"),
                  "Error reading DBGrid1: class TDBGridd not found"},
        FaultCase{"abstract class", Def(R"({"name": "P1", "class": "TAbstractProbe"})"),
                  "Error reading P1: class TAbstractProbe cannot be created (it is abstract)"},
        FaultCase{"unknown property",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Captoin": "x"}})"),
                  "Error reading P1.Captoin: property Captoin does not exist in class TProbe"},
        FaultCase{"unknown property of the root", Def("", R"("Colour": "clBtnFace")"),
                  "Error reading Root.Colour: property Colour does not exist in class TProbeRoot"},
        FaultCase{"unknown reference",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Partner": "P9"}})"),
                  "Error reading P1.Partner: component P9 not found"},
        FaultCase{
            "reference of another class",
            Def(R"({"name": "P1", "class": "TProbe", "properties": {"Partner": "X"}},
                         {"name": "X", "class": "TPlain"})"),
            "Error reading P1.Partner: component X of class TPlain does not fit the property"},
        FaultCase{"unknown handler",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"OnPing": "Pong"}})"),
                  "Error reading P1.OnPing: handler Pong not found in TProbeRoot"},
        FaultCase{"handler of another signature",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"OnCount": "Ping"}})"),
                  "Error reading P1.OnCount: handler Ping does not fit the event (its parameters "
                  "differ from the event's)"},
        FaultCase{"number as text",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Number": "12"}})"),
                  "Error reading P1.Number: a number expected, found a text"},
        FaultCase{"fraction for a whole number",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Number": 1.5}})"),
                  "Error reading P1.Number: Invalid property value: a whole number was expected"},
        FaultCase{"text list with a number",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Lines": ["a", 2]}})"),
                  "Error reading P1.Lines: a list of texts expected, found a number"},
        FaultCase{"object list with a text",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Params": ["x"]}})"),
                  "Error reading P1.Params: a list of objects expected, found a text"},
        FaultCase{
            "null member",
            Def(R"({"name": "P1", "class": "TProbe", "properties": {"Font": {"Name": null}}})"),
            "Error reading P1.Font.Name: null is no value; leave the member out instead"},
        FaultCase{"value the component refuses",
                  Def(R"({"name": "P1", "class": "TProbe", "properties": {"Picky": -1}})"),
                  "Error reading P1.Picky: Picky must not be negative"},
        FaultCase{"duplicate name",
                  Def(R"({"name": "P1", "class": "TProbe"}, {"name": "p1", "class": "TProbe"})"),
                  "Error reading p1: a component named p1 already exists"},
        FaultCase{"name of the root", Def(R"({"name": "Root", "class": "TProbe"})"),
                  "Error reading Root: a component named Root already exists"},
        FaultCase{"missing name", Def(R"({"class": "TProbe"})"),
                  "Error reading components[0]: \"name\" missing"},
        FaultCase{"invalid name", Def(R"({"name": "2nd", "class": "TProbe"})"),
                  "Error reading components[0]: \"2nd\" is no valid component name"},
        FaultCase{"unknown member of a component",
                  Def(R"({"name": "P1", "class": "TProbe", "propertes": {}})"),
                  "Error reading components[0]: unknown member \"propertes\""},
        FaultCase{"component that cannot be nested",
                  Def(R"({"name": "P1", "class": "TProbe", "components": [
                             {"name": "C1", "class": "TPlain"}]})"),
                  "Error reading C1: Component C1 cannot be nested under another component"},
        FaultCase{"window of another class",
                  R"({"class": "TForm2", "name": "Form2", "components": []})",
                  "Error reading Form2: the definition is of class TForm2, the window is a "
                  "TProbeRoot"},
        FaultCase{"malformed JSON", R"({"class": "TProbeRoot", "name": "Root" "components": []})",
                  "Malformed window definition at offset 39: ',' or '}' expected"}));

TEST_F(Reader, AFaultStopsTheReadingAndLeavesWhatWasCreatedToTheRoot) {
    // P2 fails while components are still being created: P1 exists by then, P3 is never reached,
    // and no later pass runs.
    EXPECT_THROW(forms::LoadDefinition(root, Def(R"({"name": "P1", "class": "TProbe"},
                                                    {"name": "P2", "class": "TNoSuch"},
                                                    {"name": "P3", "class": "TProbe"})")),
                 base::EReadError);
    ASSERT_EQ(root.Components().size(), 1u);
    EXPECT_EQ(root.Components()[0]->Name(), "P1");
    // P1 stays with the root but is not told that it was loaded.
    EXPECT_EQ(std::count(log.begin(), log.end(), "loaded P1"), 0);
}

TEST_F(Reader, AMissingResourceIsNamed) {
    try {
        // The path begins with ":/", Qt's prefix for resources built into the program. Nothing has
        // been read yet, so the message names the path and no component.
        forms::LoadDefinitionResource(root, ":/nowhere/form.json");
        FAIL() << "no error";
    } catch (const base::EReadError& e) {
        EXPECT_EQ(e.Message(), "Window definition :/nowhere/form.json not found");
    }
}

// Uses the real TForm1 without the fixture, so it covers the way from the resource to the window's
// fields and to the handler behind the button.
TEST(ProgramWindow, ReadsItsDefinitionFromItsResourceAndBindsItsHandlers) {
    auto form = forms::NewForm<TForm1>();
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "hello");
    EXPECT_EQ(form->Label1->Caption(), "你好");
    // Runs the handler bound to the button, whose effect is the new caption of the label.
    form->Button1->Click();
    EXPECT_EQ(form->Label1->Caption(), "你好，世界");
    EXPECT_TRUE(testsupport::Boxes().Shown().empty());
}

}  // namespace
