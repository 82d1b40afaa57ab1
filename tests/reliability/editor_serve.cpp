// The editor's "serve" mode: one data set on one connection component, driven by commands, one
// command a line, its words separated by tabs:
//
//   table NAME          opens the table NAME                       ok<tab>record count
//   query SQL           opens the statement SQL                    ok<tab>record count
//   run SQL             opens SQL on the same connection and closes it again; ok<tab>its first
//                       value (a statement that returns no rows is carried out and reported as
//                       the data set reports it)
//   goto N              makes record N (from 1) current            ok<tab>record number
//   set FIELD TEXT      starts editing when browsing, writes TEXT into FIELD
//   append | post | cancel | delete | refresh | close
//   state               ok<tab>the state's name ("dsEdit")
//   get FIELD           ok<tab>the field's text
//   count               ok<tab>record count
//
// An error of any command is replied as "error<tab>" and its message; the data set stays as the
// error left it, so that the next command sees what a user would.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "tests/reliability/editor.h"

namespace reliability {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        words.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) {
            return words;
        }
        start = tab + 1;
    }
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    return text;
}

class Server {
public:
    explicit Server(const std::string& file) {
        connection_.SetConnectionString(ProgramConnection(file));
        connection_.SetLoginPrompt(false);
    }

    // The reply's text; throws what the data set throws.
    std::string Run(const std::vector<std::string>& w) {
        const std::string& command = w[0];
        if (command == "table" && w.size() == 2) {
            auto table = std::make_unique<db::TADOTable>();
            table->SetName("ADOTable1");
            table->SetConnection(&connection_);
            table->SetTableName(w[1]);
            return Opened(std::move(table));
        }
        if (command == "query" && w.size() == 2) {
            auto query = std::make_unique<db::TADOQuery>();
            query->SetName("ADOQuery1");
            query->SetConnection(&connection_);
            query->SQL().Add(w[1]);
            return Opened(std::move(query));
        }
        if (command == "run" && w.size() == 2) {
            db::TADOQuery once;
            once.SetName("ADOQuery2");
            once.SetConnection(&connection_);
            once.SQL().Add(w[1]);
            once.Open();
            std::string first = once.FieldCount() > 0 ? once.Fields()[0]->AsString() : "";
            once.Close();
            return first;
        }
        db::TDataSet& ds = DataSet();
        if (command == "goto" && w.size() == 2) {
            ds.First();
            ds.MoveBy(std::stoi(w[1]) - 1);
            return std::to_string(ds.RecNo());
        }
        if (command == "set" && w.size() == 3) {
            if (ds.State() == db::TDataSetState::dsBrowse) {
                ds.Edit();
            }
            ds.FieldByName(w[1])->SetAsString(w[2]);
            return "";
        }
        if (command == "get" && w.size() == 2) {
            return ds.FieldByName(w[1])->AsString();
        }
        if (w.size() != 1) {
            throw base::Exception("unknown command: " + command);
        }
        if (command == "append") {
            ds.Append();
        } else if (command == "post") {
            ds.Post();
        } else if (command == "cancel") {
            ds.Cancel();
        } else if (command == "delete") {
            ds.Delete();
        } else if (command == "refresh") {
            ds.Refresh();
        } else if (command == "close") {
            ds.Close();
        } else if (command == "state") {
            return StateName(ds.State());
        } else if (command == "count") {
            return std::to_string(ds.RecordCount());
        } else {
            throw base::Exception("unknown command: " + command);
        }
        return "";
    }

private:
    std::string Opened(std::unique_ptr<db::TDataSet> dataSet) {
        dataSet_.reset();
        dataSet->Open();
        dataSet_ = std::move(dataSet);
        return std::to_string(dataSet_->RecordCount());
    }

    db::TDataSet& DataSet() {
        if (!dataSet_) {
            throw base::Exception("no table or query is open");
        }
        return *dataSet_;
    }

    db::TADOConnection connection_;
    std::unique_ptr<db::TDataSet> dataSet_;
};

}  // namespace

int Serve(const std::string& file) {
    Server server(file);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> words = Words(line);
        if (words[0] == "quit") {
            break;
        }
        try {
            std::string text = server.Run(words);
            Say(text.empty() ? "ok" : "ok\t" + OneLine(text));
        } catch (const std::exception& e) {
            Say("error\t" + OneLine(e.what()));
        }
    }
    return 0;
}

}  // namespace reliability
