// The window-definition reader: turns a form.json into live components, driving the four
// loading passes of base/component.h.
//
// Format. One JSON object, the window:
//
//   {
//     "class": "TForm1",                       the window's class, as root.ClassName() names it
//     "name": "Form1",                         becomes root.Name()
//     "properties": { "Left": 192, "Caption": "sieve", "OnActivate": "FormActivate", ... },
//     "components": [                          in definition order = creation order
//       { "name": "Button1", "class": "TButton",
//         "properties": { "Caption": "筛选", "TabOrder": 1, "OnClick": "Button1Click" } },
//       { "name": "ADOTable1", "class": "TADOTable", "properties": { ... },
//         "components": [                      nested: created right after their parent, owned
//           { "name": "ADOTable1DSDesigner2",  by the root like all the others, and attached
//             "class": "TSmallintField", ... } to the parent with SetParentComponent(parent)
//         ] }
//     ]
//   }
//
// "properties" and "components" may be left out. Property names and class names are matched
// regardless of case. Each property's JSON value must fit the kind its class declares:
//
//   | PropKind   | JSON                         | example                                        |
//   |------------|------------------------------|------------------------------------------------|
//   | Number     | number                       | "Left": 16, "Height": -11                      |
//   | Boolean    | true / false                 | "AutoSize": false                              |
//   | Text       | string                       | "Caption": "上一笔"                            |
//   | Ident      | string (an identifier)       | "Color": "clBtnFace", "CursorType": "ctStatic" |
//   | TextList   | list of strings              | "Items": ["语文", "英语", "数学"]              |
//   | Set        | list of strings (identifiers)| "Options": ["dgEditing", "dgTitles"]           |
//   | Object     | object                       | "Font": {"Name": "宋体", "Height": -13}        |
//   | ObjectList | list of objects              | "Parameters": [{"Name": "depID", "Size": 510}] |
//   | Reference  | string: a component's name   | "DataSource": "DataSource1"                    |
//   | Event      | string: a handler's name     | "OnClick": "Button1Click"                      |
//
// Inside an Object the members map by their JSON type: number to Number, true/false to Boolean,
// string to Text, list to List, object to Object. JSON null is refused everywhere: a property
// without a value is left out.
//
// Passes (root's loading flag is set throughout; each created component's too):
//   1. create every component in definition order through its class's factory, owner = root,
//      Name set, nested ones attached to their parent; then `created` is called, if given (the
//      window class takes the addresses of its component fields there);
//   2. set the value properties, the root's first, then each component's in definition order;
//   3. resolve references by name (a component of root, or root itself) and bind events to
//      root.FindHandler(name), in the same order;
//   4. Loaded() on each component in definition order, then on root.
//
// Every fault is a base::EReadError that names where it is: "Error reading Button1.OnClick:
// handler Button1Clik not found" (an unknown class, property, reference or handler; a handler of
// another event type; a value of the wrong kind; a value that the component refuses). Malformed
// JSON: "Malformed window definition at offset N: ...". Nothing is silently dropped. A fault stops
// the reading; the components created so far stay owned by root, which destroys them.
#pragma once

#include <functional>
#include <string>

#include "base/component.h"

namespace forms {

// Reads the definition `json` into `root` as described above. `created` runs after pass 1.
// Throws base::EReadError on every fault; exceptions raised by Loaded() pass unchanged.
void LoadDefinition(base::TComponent& root, const std::string& json,
                    const std::function<void()>& created = {});

// Reads the Qt resource or file at `path` (e.g. ":/sieve/form.json") and loads it as above.
// A missing resource is an EReadError naming the path; a JSON fault's message is prefixed with it.
void LoadDefinitionResource(base::TComponent& root, const std::string& path,
                            const std::function<void()>& created = {});

}  // namespace forms
