// The automation objects as the direct-object programs drive them: late bound, by name regardless
// of case, with the component's error texts.
#include "ado/automation.h"

#include <memory>
#include <string>
#include <vector>

#include "ado/errors.h"
#include "ado_fixture.h"
#include "base/exceptions.h"
#include "provider/provider.h"
#include "tests/testcore/session.h"

namespace ado::test {
namespace {

using base::Variant;

// The file names lead to the databases that SetUp makes as STUDENTS1 and MOVE, so a rename has to
// be made in both places.
const char* const kStudents = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb";
const char* const kMove = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=MOVE.mdb";

// The message of the base::EOleError that `call` raises ("" and a test failure when none).
template <class F>
std::string OleError(F&& call) {
    // The return in the handler skips the failure below. An exception of another type is not
    // caught here and fails the test by leaving it.
    try {
        call();
    } catch (const base::EOleError& e) {
        return e.Message();
    }
    // ADD_FAILURE does not end the test, so the caller still compares the empty string with the
    // text it expected.
    ADD_FAILURE() << "no EOleError raised";
    return "";
}

// Creates the object by its program identifier and opens it by member name, as a late-bound
// program would. An error in Open passes through to the caller as an exception.
Variant OpenConnection(const char* connectionString) {
    Variant conn = CreateOleObject("ADODB.Connection");
    conn.Call("Open", {connectionString});
    return conn;
}

// What the listing programs' button does: from the first row to the end, every field's
// value followed by a tab, one line a row.
std::vector<std::string> Walk(const Variant& rs) {
    // Rewinds first, so the row the recordset stands on beforehand does not matter, and leaves it
    // at EOF. With no rows MoveFirst has to succeed and EOF is set at once, which gives an empty
    // list.
    std::vector<std::string> lines;
    rs.Call("MoveFirst");
    while (!rs.Get("EOF").AsBoolean()) {
        std::string line;
        // The last index is one less than the count: four fields give 3, so the loop reads fields
        // 0 to 3.
        const int last = rs.Get("Fields").Get("Count").AsInteger() - 1;
        for (int i = 0; i <= last; ++i) {
            // A null value becomes empty text but keeps its tab, so the columns stay aligned: the
            // row 王五, 61, NULL, 72 gives "王五\t61\t\t72\t".
            line += base::VarToStr(rs.Get("Fields", {i}).Get("Value")) + "\t";
        }
        lines.push_back(line);
        rs.Call("MoveNext");
    }
    return lines;
}

// Over each store (tests/testcore/on_both.h); the tests that touch no store are on
// AutomationObjects.
class AutomationTest : public AdoOnBoth {
protected:
    // The tests rely on these rows by value and by order. In 成绩单, 李四 is the row that a limit of 60
    // on 语文 drops, and 王五 holds the null. The view returns two of the four columns, so its rows
    // can be told from the table's.
    void SetUp() override {
        Db().Make("STUDENTS1",
                  "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 "
                  "SMALLINT);\n"
                  "INSERT INTO 成绩单 VALUES ('张三', 80, 70, 60), ('李四', 55, 90, 95),"
                  " ('王五', 61, NULL, 72);\n"
                  "CREATE VIEW 语文大于60 AS SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 > 60;");
        // The nulls sit in different columns: m is null in the first row and n in the third. The
        // navigation test recognises the third row by its null name.
        Db().Make("MOVE",
                  "CREATE TABLE movetest (n TEXT(5), m INTEGER);\n"
                  "INSERT INTO movetest VALUES ('r1', NULL), ('r2', 2), (NULL, 3), ('r4', 4);");
    }
};

// The rows of 成绩单 with 语文 above 60: 80 and 61 pass, 55 does not. The two adjacent tabs in the
// second line are the null 英语.
const std::vector<std::string> kOver60 = {"张三\t80\t70\t60\t", "王五\t61\t\t72\t"};

// Open is given no cursor type here. Even so, MoveFirst must bring the recordset back from EOF,
// since the second walk starts where the first one ended.
TEST_P(AutomationTest, ListingWithTheDefaultCursorTwice) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.RecordSet");
    rs.Call("Open", {"select * from 成绩单 where 语文>60", conn});
    EXPECT_EQ(Walk(rs), kOver60);
    EXPECT_EQ(Walk(rs), kOver60);  // MoveFirst after EOF lists again
    EXPECT_EQ(rs.Get("RecordCount").AsInteger(), 2);
    EXPECT_EQ(rs.Get("State").AsInteger(), 1);
}

TEST_P(AutomationTest, NullValueStaysNull) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"成绩单", conn});
    // Open stands on the first row, so a move of 2 lands on the third, 王五, whose 英语 (field 2) is
    // null.
    rs.Call("Move", {std::int32_t{2}});
    EXPECT_TRUE(rs.Get("Fields", {2}).Get("Value").IsNull());
    // The neighbouring field shows that the move reached the right row. The expected value is 16
    // bits wide because the column is a SMALLINT.
    EXPECT_EQ(rs.Get("Fields", {1}).Get("Value"), Variant(std::int16_t{61}));
}

// The highest 语文 is 80, so no row passes the limit of 100. An empty result is open with both end
// flags set. Listing it is no error, but reading a field's value is, because there is no current
// row.
TEST_P(AutomationTest, EmptyResultListsNothing) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"select * from 成绩单 where 语文>100", conn});
    EXPECT_TRUE(rs.Get("BOF").AsBoolean());
    EXPECT_TRUE(rs.Get("EOF").AsBoolean());
    EXPECT_TRUE(Walk(rs).empty());
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {0}).Get("Value"); }), msg::kNoCurrentRecord);
}

TEST_P(AutomationTest, StoredQueryThroughACommand) {
    Variant conn = OpenConnection(kStudents);
    Variant cmd = CreateOleObject("ADODB.Command");
    cmd.Put("ActiveConnection", conn);
    // The text is just the name of the view, and no CommandType is set, so the command itself has
    // to find out that this is a stored query.
    cmd.Put("CommandText", "语文大于60");
    Variant rs = cmd.Call("Execute");
    EXPECT_EQ(rs.Get("State").AsInteger(), 1);
    const std::vector<std::string> rows = {"张三\t80\t", "王五\t61\t"};
    EXPECT_EQ(Walk(rs), rows);
    EXPECT_EQ(Walk(rs), rows);

    // Each Execute makes a new recordset with its own position.
    Variant again = cmd.Call("Execute");
    EXPECT_EQ(again.Get("Fields", {0}).Get("Value").AsString(), "张三");
    // The second walk left this recordset at EOF, and running the command again must not have
    // moved it.
    EXPECT_TRUE(rs.Get("EOF").AsBoolean());
    // The result is a static cursor: it moves back.
    again.Call("MoveLast");
    // The result has two rows, so one step back from the last is the first again. A forward-only
    // cursor would refuse this step.
    again.Call("MovePrevious");
    EXPECT_EQ(again.Get("Fields", {0}).Get("Value").AsString(), "张三");
}

TEST_P(AutomationTest, MissingStoredQueryFailsWithTheProvidersText) {
    Variant conn = OpenConnection(kStudents);
    Variant cmd = CreateOleObject("ADODB.Command");
    cmd.Put("ActiveConnection", conn);
    cmd.Put("CommandText", "语文大于90");
    const std::string error = OleError([&] { cmd.Call("Execute"); });
    // Only the part of the message that matters is checked, the name of the missing query, because
    // the rest of the wording belongs to the provider.
    EXPECT_NE(error.find("语文大于90"), std::string::npos) << error;
    // This has to be an ASSERT: calling back() on an empty string is undefined, so the test must
    // stop before the next two lines.
    ASSERT_FALSE(error.empty());
    EXPECT_NE(error.back(), '.');
    EXPECT_NE(error.back(), ' ');
}

// The faults are provoked one at a time. The text is set while the connection is missing, then the
// connection is set and the text emptied, so each message can have just one cause.
TEST_P(AutomationTest, CommandNeedsConnectionAndText) {
    Variant cmd = CreateOleObject("ADODB.Command");
    cmd.Put("CommandText", "语文大于60");
    EXPECT_EQ(OleError([&] { cmd.Call("Execute"); }), "The command has no active connection");
    Variant conn = OpenConnection(kStudents);
    cmd.Put("ActiveConnection", conn);
    // Compares the object references, not their contents: the property must hand back the same
    // connection object that was put in.
    EXPECT_EQ(cmd.Get("ActiveConnection").Dispatch(), conn.Dispatch());
    cmd.Put("CommandText", "");
    EXPECT_EQ(OleError([&] { cmd.Call("Execute"); }), "The command has no command text");
    // A string is refused here, even one that names a database file. The property takes an object
    // and does not open a connection by itself.
    EXPECT_EQ(OleError([&] { cmd.Put("ActiveConnection", "STUDENTS1.mdb"); }),
              "The active connection must be a Connection object");
    EXPECT_EQ(OleError([&] { cmd.Put("CommandType", std::int32_t{3}); }),
              "The command type 3 is not valid: expected 1, 2, 4, 8 or 512");
    // The refused type 3 was not stored. The command still has 8, the value it had without being
    // set.
    EXPECT_EQ(cmd.Get("CommandType").AsInteger(), 8);
}

TEST_P(AutomationTest, CommandRunsAStatementAndAnActionStatement) {
    Variant conn = OpenConnection(kStudents);
    Variant cmd = CreateOleObject("ADODB.Command");
    cmd.Put("ActiveConnection", conn);
    // Type 1 marks the text as a statement. It stays in force when the text is replaced below, so
    // both the select and the delete run under it.
    cmd.Put("CommandType", std::int32_t{1});
    cmd.Put("CommandText", "select 姓名 from 成绩单 where 数学 > 90");
    // Just 李四 has 数学 above 90 (95, against 60 and 72), so the select lists one row and the delete
    // below removes that same row.
    EXPECT_EQ(Walk(cmd.Call("Execute")), (std::vector<std::string>{"李四\t"}));
    cmd.Put("CommandText", "delete from 成绩单 where 数学 > 90");
    Variant rs = cmd.Call("Execute");
    // A delete returns no rows, so Execute still hands back a recordset, but a closed one. The
    // count of 2 read from the store then proves that the statement ran.
    EXPECT_EQ(rs.Get("State").AsInteger(), 0);
    EXPECT_EQ(Db().Rows("STUDENTS1", "SELECT count(*) FROM 成绩单"), std::vector<std::string>{"2"});
}

TEST_P(AutomationTest, NavigationWithAKeysetCursor) {
    Variant conn = OpenConnection(kMove);
    Variant rs = CreateOleObject("ADODB.RecordSet");
    // The third argument, 1, asks for a keyset cursor, which can move backwards. The fourth is the
    // lock type.
    rs.Call("Open", {"movetest", conn, std::int32_t{1}, std::int32_t{1}});
    // Looks the field up again at each call, so it reads whichever row is current then. It can
    // also be passed to OleError as the call that must fail.
    auto field0 = [&] { return rs.Get("Fields", {0}).Get("Value"); };
    EXPECT_EQ(field0().AsString(), "r1");
    rs.Call("MoveLast");
    EXPECT_EQ(field0().AsString(), "r4");
    rs.Call("MovePrevious");
    EXPECT_TRUE(field0().IsNull());
    // From the third row, two back is the first. The second argument, 0, means counting from the
    // current row.
    rs.Call("Move", {std::int32_t{-2}, std::int32_t{0}});
    EXPECT_EQ(field0().AsString(), "r1");
    // Stepping back from the first row succeeds and stands before it, where there is no value to
    // read. Just the next step back is an error.
    rs.Call("MovePrevious");
    EXPECT_EQ(OleError(field0), msg::kNoCurrentRecord);
    EXPECT_EQ(OleError([&] { rs.Call("MovePrevious"); }), msg::kBeforeFirst);
    // From before the first row, 9 is more than the four rows allow, so the move stops at EOF
    // without an error. From there MoveNext fails, and so does a move of 0, which needs a current
    // row.
    rs.Call("Move", {std::int32_t{9}});
    EXPECT_TRUE(rs.Get("EOF").AsBoolean());
    EXPECT_EQ(OleError([&] { rs.Call("MoveNext"); }), msg::kAfterLast);
    EXPECT_EQ(OleError([&] { rs.Call("Move", {std::int32_t{0}}); }), msg::kNoCurrentRecord);
    EXPECT_EQ(OleError([&] {
                  rs.Call("Move", {std::int32_t{1}, std::int32_t{1}});
              }),
              "Moving from a bookmark is not supported: pass 0 to move from the current row");
}

// With no cursor type given, going back is refused both as MovePrevious and as a negative Move.
// Neither refusal may shift the position, so the second row is still current at the end.
TEST_P(AutomationTest, DefaultCursorIsForwardOnly) {
    Variant conn = OpenConnection(kMove);
    Variant rs = CreateOleObject("ADODB.RecordSet");
    rs.Call("Open", {"movetest", conn});
    rs.Call("MoveNext");
    EXPECT_EQ(OleError([&] { rs.Call("MovePrevious"); }), msg::kForwardOnly);
    EXPECT_EQ(OleError([&] { rs.Call("Move", {std::int32_t{-1}}); }), msg::kForwardOnly);
    EXPECT_EQ(rs.Get("Fields", {0}).Get("Value").AsString(), "r2");
}

TEST_P(AutomationTest, UnknownMemberKeepsTheCallersSpelling) {
    Variant conn = OpenConnection(kMove);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"movetest", conn});
    const std::vector<std::pair<Variant, const char*>> cases = {
        {conn, "OpEn2"},
        {rs, "moveNxt"},
        {rs.Get("Fields"), "Cuont"},
        {rs.Get("Fields", {0}), "VALUE_"},
        {CreateOleObject("ADODB.Command"), "exec"},
    };
    // Each name is tried as a call, a read and a write, and the three must give the same message.
    // The expected text is built from the name as written in the table, so a message with changed
    // case would fail.
    for (const auto& [object, name] : cases) {
        const std::string expected =
            std::string("Method '") + name + "' not supported by automation object";
        EXPECT_EQ(OleError([&] { object.Call(name); }), expected);
        EXPECT_EQ(OleError([&] { object.Get(name); }), expected);
        EXPECT_EQ(OleError([&] { object.Put(name, std::int32_t{1}); }), expected);
    }
}

TEST_P(AutomationTest, MemberNamesInAnyCase) {
    Variant conn = CreateOleObject("adodb.connection");
    conn.Call("OPEN", {kStudents});
    EXPECT_EQ(conn.Get("state").AsInteger(), 1);
    Variant rs = CreateOleObject("adodb.RECORDSET");
    // Cursor type 3 is given so that the later checks do not depend on the default cursor.
    rs.Call("open", {"成绩单", conn, std::int32_t{3}});
    rs.Call("movelast");
    EXPECT_FALSE(rs.Get("eof").AsBoolean());
    EXPECT_EQ(rs.Get("FIELDS").Get("count").AsInteger(), 4);
    EXPECT_EQ(rs.Get("fields", {0}).Get("value").AsString(), "王五");
    // The Item member with an index gives the same field object route as passing the index to
    // Fields directly. Field 1 of the last row, 王五, is 61.
    EXPECT_EQ(rs.Get("Fields").Get("item", {1}).Get("vAlUe").AsInteger(), 61);
    Variant cmd = CreateOleObject("ADODB.COMMAND");
    cmd.Put("activeconnection", conn);
    cmd.Put("commandtext", "语文大于60");
    EXPECT_EQ(cmd.Call("EXECUTE").Get("recordcount").AsInteger(), 2);
}

// Touches no store.
TEST(AutomationObjects, NoObjectInTheVariant) {
    // A default Variant holds no object, so calls, reads and writes must each raise the error
    // instead of going through an empty reference.
    const Variant none;
    const std::string expected = "Variant does not reference an automation object";
    EXPECT_EQ(OleError([&] { none.Call("MoveFirst"); }), expected);
    EXPECT_EQ(OleError([&] { none.Get("EOF"); }), expected);
    EXPECT_EQ(OleError([&] { none.Put("CommandText", "x"); }), expected);
}

// Touches no store.
TEST(AutomationObjects, ProgramIdentifiers) {
    for (const char* id : {"ADODB.Connection", "ADODB.RecordSet", "ADODB.Recordset",
                           "adodb.command", "ADODB.CONNECTION"}) {
        EXPECT_EQ(CreateOleObject(id).Type(), base::VarType::Dispatch) << id;
    }
    const std::string error = OleError([] { CreateOleObject("ADODB.Stream"); });
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // message begins with the text.
    EXPECT_EQ(error.rfind("Invalid class string", 0), 0u) << error;
    EXPECT_NE(error.find("'ADODB.Stream'"), std::string::npos) << error;
}

// Touches no store.
TEST(AutomationObjects, UnopenedRecordsetRefusesItsFirstCall) {
    Variant rs = CreateOleObject("ADODB.RecordSet");
    // State is the member that can still be read on a recordset that was never opened, so a
    // program can ask before it calls.
    EXPECT_EQ(rs.Get("State").AsInteger(), 0);
    for (const char* name :
         {"MoveFirst", "MoveNext", "EOF", "BOF", "Fields", "RecordCount", "Close"}) {
        // Some of these names are methods, yet they are read like properties here. The closed
        // state is therefore reported before any complaint about how the member is used.
        EXPECT_EQ(OleError([&] { rs.Get(name); }), msg::kRecordsetClosed) << name;
    }
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {0}); }), msg::kRecordsetClosed);
}

TEST_P(AutomationTest, DatabaseThatCannotOpen) {
    Variant conn = CreateOleObject("ADODB.Connection");
    const std::string error = OleError(
        [&] { conn.Call("Open", {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=NO.mdb"}); });
    EXPECT_NE(error.find("NO.mdb"), std::string::npos) << error;
    EXPECT_NE(error.back(), '.');
    // The failed Open leaves the connection closed but usable as an object. It can still be passed
    // to a recordset, whose own Open then reports the closed connection and leaves that recordset
    // closed too.
    EXPECT_EQ(conn.Get("State").AsInteger(), 0);
    Variant rs = CreateOleObject("ADODB.RecordSet");
    EXPECT_EQ(OleError([&] { rs.Call("Open", {"成绩单", conn}); }), msg::kConnectionClosed);
    EXPECT_EQ(OleError([&] { rs.Call("MoveFirst"); }), msg::kRecordsetClosed);
}

TEST_P(AutomationTest, StatementThatFailsLeavesTheRecordsetClosed) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.RecordSet");
    const std::string error = OleError([&] {
        // The connection is good and the table does not exist, so the failure comes from the
        // statement. The recordset must not be left half open by it.
        rs.Call("Open", {"select * from 没有的表 where 语文>60", conn});
    });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rs.Get("State").AsInteger(), 0);
    EXPECT_EQ(OleError([&] { rs.Call("MoveFirst"); }), msg::kRecordsetClosed);
}

// The provider's session is the test's own, failing every open.
TEST(AutomationObjects, ErrorDescriptionLosesTrailingBlanksAndFullStops) {
    struct Case {
        const char* thrown;
        const char* shown;
    };
    // Blanks and full stops are taken off the end in any mix, so ". . " goes as a whole. The stop
    // inside "1.5" is not at the end and stays. " ..." leaves nothing, so a general text with an
    // error number stands in for it.
    for (const Case& c : {Case{"The disk is on fire. . ", "The disk is on fire"},
                          Case{"Wrong 1.5", "Wrong 1.5"}, Case{" ...", "OLE error 80004005"}}) {
        // The factory must be in place before the connection opens. Being declared first, it is
        // also destroyed after the connection and the recordset of this round.
        testcore::ScopedSessionFactory factory([&](const std::string&) {
            return std::make_unique<testcore::FailingSession>(c.thrown);
        });
        Variant conn = OpenConnection(kStudents);
        Variant rs = CreateOleObject("ADODB.RecordSet");
        // Opening the connection has succeeded by now; the thrown text comes up when the recordset
        // opens its source.
        EXPECT_EQ(OleError([&] { rs.Call("Open", {"成绩单", conn}); }), c.shown);
    }
}

TEST_P(AutomationTest, CallingAMemberTheWrongWay) {
    Variant conn = OpenConnection(kMove);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"movetest", conn});
    EXPECT_EQ(OleError([&] { rs.Put("EOF", true); }), "The property 'EOF' is read-only");
    // The message repeats the caller's lower-case spelling, while MoveNext below comes back in the
    // case used there.
    EXPECT_EQ(OleError([&] { rs.Put("movenext", true); }),
              "'movenext' is a method: it cannot be read or written as a property");
    EXPECT_EQ(OleError([&] { rs.Call("MoveNext", {std::int32_t{1}}); }),
              "'MoveNext' takes no arguments, 1 given");
    EXPECT_EQ(OleError([&] { rs.Call("Open"); }), "'Open' takes 2 to 5 arguments, 0 given");
    EXPECT_EQ(OleError([&] {
                  rs.Call("Open", {"movetest", "MOVE.mdb"});
              }),
              "The active connection must be a Connection object");
    EXPECT_EQ(OleError([&] {
                  rs.Call("Open", {"movetest", conn, std::int32_t{7}});
              }),
              "The cursor type 7 is not valid: expected 0 to 3, or -1 for the default");
    // A refused Open leaves the recordset as it was.
    EXPECT_EQ(rs.Get("State").AsInteger(), 1);
    // movetest has two columns, so the valid indexes are 0 and 1, and 2 is the first one out of
    // range.
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {2}); }),
              "Field index 2 is out of range: the recordset has 2 fields");
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {"nope"}); }),
              "The recordset has no field named 'nope'");
}

TEST_P(AutomationTest, FieldsAndFieldMembers) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"成绩单", conn});
    Variant fields = rs.Get("Fields");
    EXPECT_EQ(fields.Get("", {0}).Get("").AsString(), "张三");  // default members
    EXPECT_EQ(rs.Get("", {1}).Get("Value").AsInteger(), 80);
    Variant byName = fields.Get("Item", {"语文"});
    EXPECT_EQ(byName.Get("Name").AsString(), "语文");
    // The type numbers follow the declared columns: 2 for the SMALLINT 语文 and 202 for the TEXT 姓名.
    EXPECT_EQ(byName.Get("Type").AsInteger(), 2);
    EXPECT_EQ(fields.Get("Item", {0}).Get("Type").AsInteger(), 202);
    // A field reads the row that is current when its Value is read.
    rs.Call("MoveNext");
    // byName was taken while the first row was current, where 语文 is 80. After the move it gives
    // 55, the value of the second row.
    EXPECT_EQ(byName.Get("Value").AsInteger(), 55);
}

// The same Field objects serve every source the recordset opens: a field taken before a reopen
// reads the new source's column of its number, or says that there is none.
TEST_P(AutomationTest, FieldsTakenBeforeAReopenFollowTheNewSource) {
    Variant conn = OpenConnection(kStudents);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"成绩单", conn});
    Variant first = rs.Get("Fields", {0});
    Variant fourth = rs.Get("Fields").Get("Item", {3});
    Variant byName = rs.Get("Fields", {"数学"});
    EXPECT_EQ(fourth.Get("Value").AsInteger(), 60);
    EXPECT_EQ(byName.Get("Value").AsInteger(), 60);
    rs.Call("Close");
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {0}); }), msg::kRecordsetClosed);
    // A field object held by the caller does not keep the closed rows readable: it reports the
    // closed recordset, just as a new lookup does.
    EXPECT_EQ(OleError([&] { first.Get("Value"); }), msg::kRecordsetClosed);

    rs.Call("Open", {"select 语文, 姓名 from 成绩单 where 语文 > 60", conn});
    // A field follows its number, not its name. The first field was 姓名 and now reads 语文, because
    // the new select puts that column at index 0.
    EXPECT_EQ(first.Get("Name").AsString(), "语文");
    EXPECT_EQ(first.Get("Value").AsInteger(), 80);
    // The new source has columns 0 and 1, so a field with number 3 has nothing to read. Name and
    // Value report that with different texts.
    EXPECT_EQ(OleError([&] { fourth.Get("Name"); }), msg::FieldGone(2));
    EXPECT_EQ(OleError([&] { fourth.Get("Value"); }), "Column index 3 is out of range 0 to 1");
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {3}); }),
              "Field index 3 is out of range: the recordset has 2 fields");
    EXPECT_EQ(OleError([&] { rs.Get("Fields", {"数学"}); }),
              "The recordset has no field named '数学'");
    EXPECT_EQ(Walk(rs), (std::vector<std::string>{"80\t张三\t", "61\t王五\t"}));

    // Opens again without a Close, which replaces the source. With five columns, index 3 exists
    // again and is 数学, so the old fourth field works once more: 72 in the last row, where 语文 + 1
    // is 62.
    rs.Call("Open", {"select 姓名, 语文, 英语, 数学, 语文 + 1 as 下一 from 成绩单", conn});
    rs.Call("MoveLast");
    EXPECT_EQ(fourth.Get("Value").AsInteger(), 72);
    EXPECT_EQ(rs.Get("Fields", {4}).Get("Value").AsInteger(), 62);
    EXPECT_EQ(rs.Get("Fields").Get("Count").AsInteger(), 5);
}

TEST_P(AutomationTest, ObjectsKeepWhatTheyUseAlive) {
    Variant conn = OpenConnection(kMove);
    Variant rs = CreateOleObject("ADODB.Recordset");
    rs.Call("Open", {"movetest", conn, std::int32_t{3}});
    Variant cmd = CreateOleObject("ADODB.Command");
    cmd.Put("ActiveConnection", conn);
    cmd.Put("CommandText", "movetest");
    // Drops the test's own reference. From here the connection lives on through the recordset and
    // the command that were given it.
    conn = Variant();
    Variant field = rs.Get("Fields", {1});
    rs.Call("MoveLast");
    // The field must keep its recordset alive, position included: it still reads m of the last
    // row, 4.
    rs = Variant();
    EXPECT_EQ(field.Get("Value").AsInteger(), 4);
    // The command runs after the caller let go of the connection, so it has to hold its own
    // reference.
    EXPECT_EQ(cmd.Call("Execute").Get("RecordCount").AsInteger(), 4);
}

TEST_P(AutomationTest, ConnectionMembers) {
    Variant conn = CreateOleObject("ADODB.Connection");
    EXPECT_EQ(conn.Get("State").AsInteger(), 0);
    EXPECT_EQ(OleError([&] { conn.Call("Close"); }), msg::kConnectionClosed);
    // The string can be set ahead, and Open without arguments then uses it. Once the connection is
    // open the string is locked, and changing it is an error.
    conn.Put("ConnectionString", kMove);
    EXPECT_EQ(conn.Get("ConnectionString").AsString(), kMove);
    conn.Call("Open");
    EXPECT_EQ(conn.Get("State").AsInteger(), 1);
    EXPECT_EQ(OleError([&] { conn.Put("ConnectionString", kStudents); }), msg::kConnectionOpen);
    conn.Call("Close");
    EXPECT_EQ(conn.Get("State").AsInteger(), 0);
}

// GoogleTest runs the TEST_P bodies of a suite only where the suite is instantiated, which this
// line does for both stores.
DBSUITE_ON_BOTH_STORES(AutomationTest);

}  // namespace
}  // namespace ado::test
