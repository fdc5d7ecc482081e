/*
 * Generates C++ text that gives one protoc message class a camel-case read API and a separate
 * builder class. Nothing is built directly: the write methods print templates through protobuf's
 * Printer, which fills $name$ placeholders from a map that starts with the class and builder names
 * and is extended per field by fieldVars. Field operations pass through Members, which either
 * defines them in the class or splits them into a declaration and a source definition. In the
 * generated code a builder owns one message, changes it through omResult() and gives it away
 * through omTake(), which finishes it first. problem() tells whether a message fits these
 * templates; the write methods repeat none of its checks.
 */
#include "tools/protoc-gen-om/MessageWriter.h"

#include "tools/protoc-gen-om/Names.h"

#include <cctype>
#include <set>
#include <vector>

namespace omgen {

using google::protobuf::io::Printer;

// Where the builder's members are defined: declared in its class in the header, which
// every user of the protocol parses, and defined once in the source file. With no source
// printer they are defined in the class.
class Members {
  public:
    // The owner may itself be a placeholder such as `$builder$`, since it becomes part of the
    // printed template. The printers are borrowed and must outlive this object.
    Members(Printer& header, Printer* source, std::string owner)
        : header_(header), source_(source), owner_(std::move(owner)) {}

    // For text that cannot be split, such as member templates, whose bodies must be visible
    // wherever they are used.
    Printer& header() const { return header_; }
    // Goes to the header only, beside the declaration printed next. It is printed without a
    // variable map, so the text must not contain placeholders.
    void comment(const char* text) const { header_.Print(text); }

    // `signature` is the name with its parameters, default arguments included; `body`
    // the lines between the braces.
    void add(const std::map<std::string, std::string>& vars, const std::string& result,
             const std::string& signature, const std::string& body) const {
        // With no source printer the signature keeps its default arguments and the body follows at
        // once, which makes the member implicitly inline.
        if (source_ == nullptr) {
            header_.Print(vars, (result + " " + signature + " {\n" + body + "}\n").c_str());
            return;
        }
        // The header gets the declaration with its default arguments. C++ does not allow the
        // definition to repeat them, so they are cut there: `error = nullptr)` in the header
        // becomes `error)` in the source.
        header_.Print(vars, (result + " " + signature + ";\n").c_str());
        source_->Print(vars, ("\n" + result + " " + owner_ + "::" + withoutDefaults(signature) +
                              " {\n" + body + "}\n")
                                 .c_str());
    }

  private:
    // Runs on the template text before placeholders are filled in, so a default argument that came
    // in through a variable's value would stay and break the definition.
    static std::string withoutDefaults(std::string signature) {
        // This exact spelling, spaces included, is the one form recognised. A signature with
        // another default, such as `= 0`, needs this method extended. The loop ends because each
        // pass shortens the string.
        const std::string defaultArgument = " = nullptr";
        for (size_t at = signature.find(defaultArgument); at != std::string::npos;
             at = signature.find(defaultArgument)) {
            signature.erase(at, defaultArgument.size());
        }
        return signature;
    }

    Printer& header_;
    // Null selects definition inside the class; add() tests this on each call.
    Printer* source_;
    std::string owner_;
};

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::io::Printer;

// The C++ type of a single element, also for a repeated field. Enum and message names start with
// `::`, so that they are looked up from the global scope and not from within the generated class.
std::string scalarType(const FieldDescriptor* field) {
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            return "int32_t";
        case FieldDescriptor::CPPTYPE_INT64:
            return "int64_t";
        case FieldDescriptor::CPPTYPE_UINT32:
            return "uint32_t";
        case FieldDescriptor::CPPTYPE_UINT64:
            return "uint64_t";
        case FieldDescriptor::CPPTYPE_DOUBLE:
            return "double";
        case FieldDescriptor::CPPTYPE_FLOAT:
            return "float";
        case FieldDescriptor::CPPTYPE_BOOL:
            return "bool";
        case FieldDescriptor::CPPTYPE_ENUM:
            return "::" + Names::className(field->enum_type());
        // Covers bytes fields as well as string fields: protobuf gives both the same C++ type.
        case FieldDescriptor::CPPTYPE_STRING:
            return "std::string";
        case FieldDescriptor::CPPTYPE_MESSAGE:
            return "::" + Names::className(field->message_type());
    }
    // The switch names each C++ type protobuf has, so this is reached only for a value outside the
    // enumeration.
    return {};
}

bool isMessage(const FieldDescriptor* field) {
    return field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
}
bool isString(const FieldDescriptor* field) {
    return field->cpp_type() == FieldDescriptor::CPPTYPE_STRING;
}
bool isEnum(const FieldDescriptor* field) {
    return field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM;
}

// The operations every class or builder has, which no field operation may shadow.
const std::set<std::string>& fixedNames() {
    // Built on the first call and shared afterwards. A field whose camel name is `extension` would
    // produce hasExtension, and a message field `from` would produce mergeFrom, so both are
    // refused. An operation added to the class or builder templates needs its name here too, or a
    // field could produce the same one.
    static const std::set<std::string> names = {"defaultInstance",
                                                "builder",
                                                "builderWithPrototype",
                                                "parseFromData",
                                                "parseFromInputStream",
                                                "parseFromCodedInputStream",
                                                "isInitialized",
                                                "serializedSize",
                                                "writeToCodedOutputStream",
                                                "encode",
                                                "encodeDelimited",
                                                "hasExtension",
                                                "getExtension",
                                                "getFirstExtension",
                                                "setExtension",
                                                "clearExtension",
                                                "omFinish",
                                                "omTake",
                                                "clear",
                                                "clone",
                                                "build",
                                                "buildPartial",
                                                "mergeFrom",
                                                "mergeFromCodedInputStream",
                                                "mergeFromData",
                                                "mergeFromInputStream",
                                                "omResult",
                                                "Builder",
                                                "descriptor"};
    return names;
}

}  // namespace

// Keeps the descriptor pointer without owning it, so the descriptor must outlive the writer. The
// two names set here are the base that each later variable map is copied from.
MessageWriter::MessageWriter(const google::protobuf::Descriptor* message) : message_(message) {
    vars_["class"] = Names::className(message);
    vars_["builder"] = Names::builderName(message);
}

// Returns an empty string when the message fits the templates, otherwise a sentence on the first
// obstacle found, in field order. It looks at the direct fields of this message; the types of
// those fields have to be checked through writers of their own.
std::string MessageWriter::problem() const {
    // Collects names across all fields, because two different fields can produce the same
    // operation. A repeated field `item` produces itemList for its list, and a singular field with
    // the camel name `itemList` produces itemList for its getter; whichever comes second is
    // reported.
    std::set<std::string> used;
    for (int i = 0; i < message_->field_count(); ++i) {
        const FieldDescriptor* field = message_->field(i);
        const std::string& name = field->name();
        for (char c : name) {
            // The casts matter: passing a negative char to these functions is undefined, and bytes
            // outside ASCII can be negative where char is signed.
            if (!(std::islower(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c)) || c == '_')) {
                return "field " + name + " of " + message_->full_name() +
                       " is not lower-case snake_case";
            }
        }
        if (Names::isCppKeyword(name)) {
            return "field " + name + " of " + message_->full_name() + " is a C++ keyword";
        }
        // To the descriptor a map is a repeated field of entry messages and a group is a message,
        // so without this test both would be treated as ordinary message fields. A required field
        // would contradict the generated isInitialized(), which returns true without looking.
        if (field->is_map() || field->type() == FieldDescriptor::TYPE_GROUP ||
            field->is_required()) {
            return "field " + name + " of " + message_->full_name() +
                   " is a map, a group or required, which the protocol does not use";
        }
        std::string lower = Names::camelName(field);
        std::string upper = Names::upperFirst(lower);
        std::vector<std::string> names;
        if (field->is_repeated()) {
            // These lists must match what writeReads and writeFieldWrites generate. Overloads of
            // one operation share a name, so it is entered once per field.
            names = {lower + "List",
                     lower + "AtIndex",
                     "add" + upper,
                     "addAll" + upper,
                     "replace" + upper + "AtIndex",
                     "clear" + upper + "List"};
        } else {
            names = {lower, "has" + upper, "set" + upper, "clear" + upper};
            // Message fields have two further operations, whose names can collide as well: a
            // message field `key` reserves setKeyBuilder, which a field with the camel name
            // `keyBuilder` would also need for its setter.
            if (isMessage(field)) {
                names.push_back("set" + upper + "Builder");
                names.push_back("merge" + upper);
            }
        }
        for (const std::string& generated : names) {
            // The insertion does two jobs: it reserves the name, and its `second` is false when an
            // earlier field already holds it.
            if (fixedNames().count(generated) != 0 || !used.insert(generated).second) {
                return "field " + name + " of " + message_->full_name() + " gives the name " +
                       generated + ", which is already taken";
            }
        }
    }
    return {};
}

// Builds the placeholder map for one field on top of a copy of vars_. `fieldBuilder` is set for
// message fields only and `valid` for enum fields only, so a template may use them just in the
// branch for that kind.
MessageWriter::Vars MessageWriter::fieldVars(const FieldDescriptor* field) const {
    Vars vars = vars_;
    std::string lower = Names::camelName(field);
    // `name` and `Name` form the operations of this API, while `pb` is the accessor of protoc's
    // class that their bodies call. Mixing them up gives code that does not compile, or a getter
    // that calls itself.
    vars["name"] = lower;
    vars["Name"] = Names::upperFirst(lower);
    vars["pb"] = Names::protocAccessor(field);
    vars["number"] = std::to_string(field->number());
    std::string type = scalarType(field);
    vars["type"] = type;
    if (isMessage(field)) {
        // `value` is the type a getter returns: a reference for messages and strings, which stays
        // tied to the message it was read from, and a plain copy for numbers, booleans and enums.
        vars["value"] = "const " + type + "&";
        vars["fieldBuilder"] = "::" + Names::builderName(field->message_type());
    } else if (isString(field)) {
        vars["value"] = "const std::string&";
    } else {
        vars["value"] = type;
    }
    if (isEnum(field)) {
        vars["valid"] = "::" + Names::className(field->enum_type()) + "_IsValid";
        // Protobuf stores a repeated enum as ints, so the list operation exposes int elements,
        // whereas the AtIndex read of the same field returns the enum type.
        vars["list"] = "const ::google::protobuf::RepeatedField<int>&";
    } else if (isMessage(field) || isString(field)) {
        // Protobuf holds repeated strings and messages in RepeatedPtrField and plain values in
        // RepeatedField; the declared type must agree, because the list is returned by reference
        // without conversion.
        vars["list"] = "const ::google::protobuf::RepeatedPtrField<" +
                       (isString(field) ? std::string("std::string") : type) + ">&";
    } else {
        vars["list"] = "const ::google::protobuf::RepeatedField<" + type + ">&";
    }
    return vars;
}

// Reads shared by the message class (`self` empty) and its builder (`self` "omResult().").
void MessageWriter::writeReads(const Members& members, const std::string& self) const {
    for (int i = 0; i < message_->field_count(); ++i) {
        const FieldDescriptor* field = message_->field(i);
        Vars vars = fieldVars(field);
        // With `self` empty a body reads `return user_name();`, and with the builder's value it
        // reads `return omResult().user_name();`. The same templates therefore serve both classes.
        vars["self"] = self;
        if (field->is_repeated()) {
            // Returns protobuf's own container by reference, not a snapshot, so later changes
            // through the builder show in it.
            members.add(vars, "$list$", "$name$List() const", "    return $self$$pb$();\n");
            // The index is checked before protoc's accessor is called, as that accessor does not
            // promise a check in release builds. Placeholders inside the quoted strings are filled
            // in too, so the check receives the real class and field names.
            members.add(vars, "$value$", "$name$AtIndex(int32_t index) const",
                        "    ::OMMessageSupport::checkIndex(\"$class$\", \"$name$\", index, "
                        "$self$$pb$_size());\n"
                        "    return $self$$pb$(index);\n");
            continue;
        }
        members.add(vars, "bool", "has$Name$() const", "    return $self$has_$pb$();\n");
        // A one-word field's getter is protoc's own, which the builder lacks.
        if (vars["name"] != vars["pb"] || !self.empty()) {
            // With `name` userName and `pb` user_name, the message class gets userName() returning
            // user_name(). When both are `title`, a second title() const in that class would be a
            // redeclaration and fail to compile; the builder has no such member yet and needs it.
            members.add(vars, "$value$", "$name$() const", "    return $self$$pb$();\n");
        }
    }
}

// The envelope class is fixed in the parameter type and only Payload is deduced, so an extension
// of another envelope is rejected at compile time. As with protobuf's GetExtension, reading a
// payload that is not set gives its default instance; hasExtension tells the two apart.
void MessageWriter::writeExtensionReads(Printer& out, const std::string& self) const {
    Vars vars = vars_;
    vars["self"] = self;
    out.Print(vars,
              "template <class Payload>\n"
              "bool hasExtension(const ::OMExtension<$class$, Payload>& extension) const {\n"
              "    return $self$HasExtension(extension.identifier());\n"
              "}\n"
              "template <class Payload>\n"
              "const Payload& getExtension(const ::OMExtension<$class$, Payload>& extension) "
              "const {\n"
              "    return $self$GetExtension(extension.identifier());\n"
              "}\n");
}

// Prints the part that lives inside protoc's own class. Members without a body here are defined by
// writeMessageDefinitions, or, for omFinish and the untyped extension reads, by
// writeSourceDefinitions. A changed signature must be changed there as well, without its default
// arguments.
void MessageWriter::writeClassScope(Printer& out) const {
    out.Print(vars_,
              "\n"
              "// The message API of this system (see $builder$ for building one).\n"
              "public:\n"
              "using Builder = $builder$;\n"
              "\n"
              "static const $class$& defaultInstance() { return default_instance(); }\n"
              "// A new, empty builder; called on an instance it copies nothing from it.\n"
              "static $builder$ builder();\n"
              "static $builder$ builderWithPrototype(const $class$& prototype);\n"
              "\n"
              "// Decode the whole source, with the empty registry or the given one. Malformed\n"
              "// input gives nullptr and `error`.\n"
              "static std::shared_ptr<const $class$> parseFromData(std::string_view data,\n"
              "    ::platform::Error* error = nullptr);\n"
              "static std::shared_ptr<const $class$> parseFromData(std::string_view data,\n"
              "    const ::OMExtensionRegistry& extensionRegistry, ::platform::Error* error = "
              "nullptr);\n"
              "static std::shared_ptr<const $class$> parseFromInputStream(std::istream& stream,\n"
              "    ::platform::Error* error = nullptr);\n"
              "static std::shared_ptr<const $class$> parseFromInputStream(std::istream& stream,\n"
              "    const ::OMExtensionRegistry& extensionRegistry, ::platform::Error* error = "
              "nullptr);\n"
              "static std::shared_ptr<const $class$> parseFromCodedInputStream(\n"
              "    ::google::protobuf::io::CodedInputStream& input, ::platform::Error* error = "
              "nullptr);\n"
              "static std::shared_ptr<const $class$> parseFromCodedInputStream(\n"
              "    ::google::protobuf::io::CodedInputStream& input,\n"
              "    const ::OMExtensionRegistry& extensionRegistry, ::platform::Error* error = "
              "nullptr);\n"
              "\n"
              "// No field of the protocol is required.\n"
              "bool isInitialized() const { return true; }\n"
              "// The encoded size in bytes, without framing; computed once.\n"
              "int32_t serializedSize() const;\n"
              "void writeToCodedOutputStream(::google::protobuf::io::CodedOutputStream& output) "
              "const;\n"
              "// The encoding alone, and the encoding after its size as a varint32 (a frame).\n"
              "std::string encode() const;\n"
              "std::string encodeDelimited() const;\n"
              "\n");
    // A null source printer makes these getters inline in the class, and the owner name then goes
    // unused.
    writeReads(Members(out, nullptr, "$class$"), "");
    if (isEnvelope()) {
        out.Print("\n");
        writeExtensionReads(out, "");
        // These overloads take a descriptor known only at run time. They are not templates, so
        // their bodies can go to the source file.
        out.Print(
            "// For payloads of any kind; an extension of another envelope stops the program.\n"
            "bool hasExtension(const ::OMExtensionDescriptor& extension) const;\n"
            "const ::google::protobuf::Message& getExtension(\n"
            "    const ::OMExtensionDescriptor& extension) const;\n"
            "// The payload carried, or nullptr when there is none.\n"
            "const ::google::protobuf::Message* getFirstExtension() const;\n");
    }
    // The cached size starts at -1, meaning not computed yet. It is mutable so that the const
    // serializedSize() can fill it, and atomic so that several threads may do so on a shared
    // message. The friend declaration lets the builder's mergeFrom reach the extension storage
    // inside `_impl_`. The final `public:` restores access for whatever follows in the class.
    out.Print(vars_,
              "\n"
              "// Puts a decoded or built message into its final form: payloads that `registry`\n"
              "// does not know back among the unknown fields (when given), unknown fields in\n"
              "// ascending number, sizes to be computed afresh. For builders and decoding.\n"
              "void omFinish(const ::OMExtensionRegistry* registry);\n"
              "\n"
              "private:\n"
              "friend class $builder$;\n"
              "mutable std::atomic<int32_t> omSerializedSize_{-1};\n"
              "\n"
              "public:\n");
}

// Generates the changing operations of one field. The bodies reach the message through omResult(),
// directly or by forwarding to another overload, so a builder that has handed its message over is
// caught there. They return the builder for chaining. Singular fields are finished in the first
// half, which returns early.
void MessageWriter::writeFieldWrites(const Members& members, const FieldDescriptor* field) const {
    Vars vars = fieldVars(field);
    if (!field->is_repeated()) {
        if (isMessage(field)) {
            members.add(vars, "$builder$&", "set$Name$(const $type$& value)",
                        "    *omResult().mutable_$pb$() = value;\n"
                        "    return *this;\n");
            members.comment("// A missing message sets the field present and empty.\n");
            // mutable_ is called in both branches because that call is what marks the field
            // present; with a null pointer, Clear() then empties any earlier content.
            members.add(vars, "$builder$&", "set$Name$(const std::shared_ptr<const $type$>& value)",
                        "    if (value) {\n"
                        "        *omResult().mutable_$pb$() = *value;\n"
                        "    } else {\n"
                        "        omResult().mutable_$pb$()->Clear();\n"
                        "    }\n"
                        "    return *this;\n");
            // Moves the nested message in without a copy: omTake() finishes it and gives up
            // ownership, release() drops the unique_ptr's hold, and set_allocated_ makes the
            // enclosing message the owner. The nested builder is empty afterwards and needs
            // clear() before it can be used again.
            members.add(vars, "$builder$&", "set$Name$Builder($fieldBuilder$& builder)",
                        "    omResult().set_allocated_$pb$(builder.omTake().release());\n"
                        "    return *this;\n");
            // Accepts a temporary builder. Inside the body the named parameter is an lvalue, so
            // the call picks the overload above and does not recurse.
            members.add(vars, "$builder$&", "set$Name$Builder($fieldBuilder$&& builder)",
                        "    return set$Name$Builder(builder);\n");
            // Protobuf does not allow merging a message into itself, which happens when a caller
            // passes the builder's own getter result back. A copy is merged in that case, with the
            // usual effect: a list [1, 2] inside the message becomes [1, 2, 1, 2].
            members.add(vars, "$builder$&", "merge$Name$(const $type$& value)",
                        "    $type$& present = *omResult().mutable_$pb$();\n"
                        "    if (&present == &value) {\n"
                        "        present.MergeFrom($type$(value));\n"
                        "    } else {\n"
                        "        present.MergeFrom(value);\n"
                        "    }\n"
                        "    return *this;\n");
        } else if (isEnum(field)) {
            members.comment("// A number outside the enumeration goes to the unknown fields.\n");
            // Takes a plain number so that values unknown to this enumeration can be passed. With
            // 0 to 2 valid, setting 7 leaves the field absent, whatever it held before, and
            // records 7 under the field's number. Testing first matters because protoc's setter
            // expects a valid value.
            members.add(
                vars, "$builder$&", "set$Name$(int32_t value)",
                "    $class$& m = omResult();\n"
                "    if ($valid$(value)) {\n"
                "        m.set_$pb$(static_cast<$type$>(value));\n"
                "    } else {\n"
                "        m.clear_$pb$();\n"
                "        ::OMMessageSupport::addUnknownEnumValue(*m.mutable_unknown_fields(), "
                "$number$, value);\n"
                "    }\n"
                "    return *this;\n");
        } else if (isString(field)) {
            // Taken by value and moved on, so a caller that passes a temporary or moves its string
            // in avoids a copy.
            members.add(vars, "$builder$&", "set$Name$(std::string value)",
                        "    omResult().set_$pb$(std::move(value));\n"
                        "    return *this;\n");
        } else {
            members.add(vars, "$builder$&", "set$Name$($type$ value)",
                        "    omResult().set_$pb$(value);\n"
                        "    return *this;\n");
        }
        members.add(vars, "$builder$&", "clear$Name$()",
                    "    omResult().clear_$pb$();\n"
                    "    return *this;\n");
        // What follows handles repeated fields only.
        return;
    }

    // The three branches differ in how a single element is added or replaced. The addAll template
    // after them calls the add operation per element, so enum checks and null handling apply there
    // too. It first copies the list when given the builder's own one, since otherwise the loop
    // would walk a container that grows under it; the recursive call then sees a different address
    // and proceeds.
    if (isMessage(field)) {
        members.add(vars, "$builder$&", "add$Name$(const $type$& value)",
                    "    *omResult().add_$pb$() = value;\n"
                    "    return *this;\n");
        members.comment("// A missing message adds an empty element.\n");
        // The element is appended before the pointer is tested, so a null pointer still takes up a
        // position and the list length matches the number of calls.
        members.add(vars, "$builder$&", "add$Name$(const std::shared_ptr<const $type$>& value)",
                    "    $type$* element = omResult().add_$pb$();\n"
                    "    if (value) {\n"
                    "        *element = *value;\n"
                    "    }\n"
                    "    return *this;\n");
        // The list takes ownership of the nested builder's message, as with the singular Builder
        // setter, and leaves that builder empty.
        members.add(vars, "$builder$&", "add$Name$($fieldBuilder$& builder)",
                    "    omResult().mutable_$pb$()->AddAllocated(builder.omTake().release());\n"
                    "    return *this;\n");
        members.add(vars, "$builder$&", "add$Name$($fieldBuilder$&& builder)",
                    "    return add$Name$(builder);\n");
        // Replaces in place by assignment, after the index has been checked against the current
        // size; the other elements keep their positions.
        members.add(vars, "$builder$&", "replace$Name$AtIndex(int32_t index, const $type$& value)",
                    "    $class$& m = omResult();\n"
                    "    ::OMMessageSupport::checkIndex(\"$class$\", \"$name$\", index, "
                    "m.$pb$_size());\n"
                    "    *m.mutable_$pb$(index) = value;\n"
                    "    return *this;\n");
    } else if (isEnum(field)) {
        members.comment("// A number outside the enumeration goes to the unknown fields.\n");
        // A number outside the enumeration takes no place in the list. Adding 1, 7 and 2 where 7
        // is not valid leaves [1, 2], with 7 among the unknown fields, so positions can differ
        // from the order of the calls.
        members.add(vars, "$builder$&", "add$Name$(int32_t value)",
                    "    $class$& m = omResult();\n"
                    "    if ($valid$(value)) {\n"
                    "        m.add_$pb$(static_cast<$type$>(value));\n"
                    "    } else {\n"
                    "        ::OMMessageSupport::addUnknownEnumValue(*m.mutable_unknown_fields(), "
                    "$number$, value);\n"
                    "    }\n"
                    "    return *this;\n");
        members.comment(
            "// A number outside the enumeration removes the element and goes to the\n"
            "// unknown fields.\n");
        // Erasing moves later elements down by one: replacing index 1 of [1, 2, 3] by a number
        // that is not valid leaves [1, 3]. A caller that walks the list by index must allow for
        // the shorter list.
        members.add(vars, "$builder$&", "replace$Name$AtIndex(int32_t index, int32_t value)",
                    "    $class$& m = omResult();\n"
                    "    ::OMMessageSupport::checkIndex(\"$class$\", \"$name$\", index, "
                    "m.$pb$_size());\n"
                    "    if ($valid$(value)) {\n"
                    "        m.set_$pb$(index, static_cast<$type$>(value));\n"
                    "    } else {\n"
                    "        m.mutable_$pb$()->erase(m.mutable_$pb$()->begin() + index);\n"
                    "        ::OMMessageSupport::addUnknownEnumValue(*m.mutable_unknown_fields(), "
                    "$number$, value);\n"
                    "    }\n"
                    "    return *this;\n");
    } else {
        // Lets strings and plain values share the two templates below: a string is taken by value
        // and moved into the message, other values are passed as they are.
        vars["param"] = isString(field) ? "std::string" : vars["type"];
        vars["pass"] = isString(field) ? "std::move(value)" : "value";
        members.add(vars, "$builder$&", "add$Name$($param$ value)",
                    "    omResult().add_$pb$($pass$);\n"
                    "    return *this;\n");
        members.add(vars, "$builder$&", "replace$Name$AtIndex(int32_t index, $param$ value)",
                    "    $class$& m = omResult();\n"
                    "    ::OMMessageSupport::checkIndex(\"$class$\", \"$name$\", index, "
                    "m.$pb$_size());\n"
                    "    m.set_$pb$(index, $pass$);\n"
                    "    return *this;\n");
    }
    // A template, so it stays in the header.
    members.header().Print(
        vars,
        "// Appends every element of `values` (any range of what add$Name$ takes), in "
        "order.\n"
        "template <class Values>\n"
        "$builder$& addAll$Name$(const Values& values) {\n"
        "    if (static_cast<const void*>(&values) == &omResult().$pb$()) {\n"
        "        auto copy = omResult().$pb$();\n"
        "        return addAll$Name$(copy);\n"
        "    }\n"
        "    for (const auto& value : values) {\n"
        "        add$Name$(value);\n"
        "    }\n"
        "    return *this;\n"
        "}\n");
    // Empties the list itself; enum numbers that earlier calls put among the unknown fields stay
    // there.
    members.add(vars, "$builder$&", "clear$Name$List()",
                "    omResult().clear_$pb$();\n"
                "    return *this;\n");
}

// Follows the setters of a singular message field: copy a value, take a shared pointer where null
// means present and empty, or take over a nested builder's message. `Payload::Builder` is the
// alias that writeClassScope puts into the generated classes. The two untyped overloads are only
// declared here and get their bodies from writeSourceDefinitions.
void MessageWriter::writeExtensionWrites(Printer& out) const {
    out.Print(vars_,
              "template <class Payload>\n"
              "$builder$& setExtension(const ::OMExtension<$class$, Payload>& extension,\n"
              "                        const Payload& value) {\n"
              "    *omResult().MutableExtension(extension.identifier()) = value;\n"
              "    return *this;\n"
              "}\n"
              "template <class Payload>\n"
              "$builder$& setExtension(const ::OMExtension<$class$, Payload>& extension,\n"
              "                        const std::shared_ptr<const Payload>& value) {\n"
              "    Payload* payload = omResult().MutableExtension(extension.identifier());\n"
              "    if (value) {\n"
              "        *payload = *value;\n"
              "    } else {\n"
              "        payload->Clear();\n"
              "    }\n"
              "    return *this;\n"
              "}\n"
              "template <class Payload>\n"
              "$builder$& setExtension(const ::OMExtension<$class$, Payload>& extension,\n"
              "                        typename Payload::Builder& builder) {\n"
              "    omResult().SetAllocatedExtension(extension.identifier(), "
              "builder.omTake().release());\n"
              "    return *this;\n"
              "}\n"
              "template <class Payload>\n"
              "$builder$& setExtension(const ::OMExtension<$class$, Payload>& extension,\n"
              "                        typename Payload::Builder&& builder) {\n"
              "    return setExtension(extension, builder);\n"
              "}\n"
              "template <class Payload>\n"
              "$builder$& clearExtension(const ::OMExtension<$class$, Payload>& extension) {\n"
              "    omResult().ClearExtension(extension.identifier());\n"
              "    return *this;\n"
              "}\n"
              "// For payloads of any kind; an extension of another envelope, or a payload of\n"
              "// another class, stops the program.\n"
              "$builder$& setExtension(const ::OMExtensionDescriptor& extension,\n"
              "                        const ::google::protobuf::Message& value);\n"
              "$builder$& clearExtension(const ::OMExtensionDescriptor& extension);\n");
}

// Prints the builder class to the header and the bodies of its ordinary members to the source, in
// step through one Members object. The generated builder can be moved but not copied, as it is the
// sole owner of its message; a builder that was moved from holds none, just like one that was
// built.
void MessageWriter::writeBuilder(Printer& header, Printer& source) const {
    header.Print(vars_,
                 "\n"
                 "// Builds one $class$: set its fields, then build() hands the message over\n"
                 "// and leaves the builder empty. Operations that change it return it, to chain.\n"
                 "class $builder$ {\n"
                 " public:\n"
                 "  $builder$();\n"
                 "  $builder$($builder$&&) noexcept = default;\n"
                 "  $builder$& operator=($builder$&&) noexcept = default;\n"
                 "  $builder$(const $builder$&) = delete;\n"
                 "  $builder$& operator=(const $builder$&) = delete;\n"
                 "\n");
    // The message is allocated at once, so building straight after construction gives an empty
    // message.
    source.Print(vars_,
                 "\n"
                 "$builder$::$builder$() : result_(std::make_unique<$class$>()) {}\n");
    // Indents the header alone, so that members line up inside the class; the source definitions
    // stay at the margin. It must be paired with the Outdent before the private section, whose
    // text carries its own spaces.
    header.Indent();
    const Members members(header, &source, "$builder$");
    // The prefix sends reads to the message under construction, and being non-empty it also brings
    // in the getters that writeReads leaves to protoc in the message class.
    writeReads(members, "omResult().");
    if (isEnvelope()) {
        writeExtensionReads(header, "omResult().");
    }
    header.Print("\n");
    for (int i = 0; i < message_->field_count(); ++i) {
        writeFieldWrites(members, message_->field(i));
    }
    if (isEnvelope()) {
        writeExtensionWrites(header);
    }
    header.Print("\n");
    members.comment("// Starts a new, empty message.\n");
    // Assigns result_ directly, not through omResult(), which is why it also works after build()
    // and makes the builder usable again.
    members.add(vars_, "$builder$&", "clear()",
                "    result_ = std::make_unique<$class$>();\n"
                "    return *this;\n");
    members.comment("// A new builder holding a copy of the message under construction.\n");
    // Copies by merging into a fresh, empty message, so the original builder keeps its own message
    // and can go on independently.
    members.add(vars_, "$builder$", "clone() const",
                "    $builder$ copy;\n"
                "    copy.mergeFrom(omResult());\n"
                "    return copy;\n");
    header.Print(vars_,
                 "static const $class$& defaultInstance() { return $class$::default_instance(); "
                 "}\n");
    // Needs no completeness check of its own, since problem() refuses required fields.
    members.add(vars_, "std::shared_ptr<const $class$>", "build()", "    return buildPartial();\n");
    // The unique_ptr from omTake() converts to a shared pointer to const, so the message is not
    // copied and its receivers cannot change it. The builder holds nothing from then on until
    // clear().
    members.add(vars_, "std::shared_ptr<const $class$>", "buildPartial()",
                "    return std::shared_ptr<const $class$>(omTake());\n");
    header.Print(
        "\n"
        "// Present fields of `other` replace scalars and merge into messages, lists are\n"
        "// appended, payloads replaced, unknown fields added.\n");
    // Declared by hand, without Members, because its body depends on whether the message is an
    // envelope; writeSourceDefinitions prints it.
    header.Print(vars_, "$builder$& mergeFrom(const $class$& other);\n");
    header.Print(
        "\n"
        "// Decode into the message under construction until the end of the source. False\n"
        "// and `error` on malformed input; the message then keeps what came before it.\n");
    // Each row gives the operation, its parameter, and the bare parameter name for the forwarding
    // call. The last must match the name at the end of the second.
    const char* sources[][3] = {
        {"mergeFromCodedInputStream", "::google::protobuf::io::CodedInputStream& input", "input"},
        {"mergeFromData", "std::string_view data", "data"},
        {"mergeFromInputStream", "std::istream& stream", "stream"}};
    for (const auto& from : sources) {
        Vars vars = vars_;
        vars["op"] = from[0];
        vars["param"] = from[1];
        vars["arg"] = from[2];
        // The short form forwards to the full one with the empty registry, so decoding has one
        // path. The default argument stays in the header declaration and is cut from the source
        // definition.
        members.add(vars, "bool", "$op$($param$, ::platform::Error* error = nullptr)",
                    "    return $op$($arg$, ::OMExtensionRegistry::empty(), error);\n");
        members.add(vars, "bool",
                    "$op$($param$, const ::OMExtensionRegistry& extensionRegistry,\n"
                    "    ::platform::Error* error = nullptr)",
                    "    return ::OMMessageSupport::mergeInto(omResult(), $arg$, "
                    "extensionRegistry, error);\n");
    }
    header.Print(
        "\n"
        "// Hands the finished message over, for build() and the builders of enclosing\n"
        "// messages.\n");
    // Order matters: the message is finished while the builder still holds it, then moved out,
    // which leaves result_ null. The null registry skips the step that sorts out payloads, which
    // concerns decoded input. A second call without clear() is caught by omResult().
    members.add(vars_, "std::unique_ptr<$class$>", "omTake()",
                "    omResult().omFinish(nullptr);\n"
                "    return std::move(result_);\n");
    header.Outdent();
    // omResult stays inline: the templates above use it.
    header.Print(vars_,
                 "\n"
                 " private:\n"
                 "  $class$& omResult() {\n"
                 "      if (!result_) {\n"
                 "          ::OMMessageSupport::builderAlreadyBuilt(\"$builder$\");\n"
                 "      }\n"
                 "      return *result_;\n"
                 "  }\n"
                 "  const $class$& omResult() const {\n"
                 "      if (!result_) {\n"
                 "          ::OMMessageSupport::builderAlreadyBuilt(\"$builder$\");\n"
                 "      }\n"
                 "      return *result_;\n"
                 "  }\n"
                 "\n"
                 "  std::unique_ptr<$class$> result_;\n"
                 "};\n");
}

// Prints the source bodies of the operations that writeClassScope declares for messages of every
// kind, whether envelope or not.
void MessageWriter::writeMessageDefinitions(Printer& source) const {
    // These return the builder by value, which requires its complete class, while the builder's
    // inline members in turn need the complete message class. Defining them in the source, after
    // both, resolves that. A prototype is merged into a new builder and stays unchanged.
    source.Print(vars_,
                 "\n"
                 "$builder$ $class$::builder() { return $builder$(); }\n"
                 "$builder$ $class$::builderWithPrototype(const $class$& prototype) {\n"
                 "    $builder$ builder;\n"
                 "    builder.mergeFrom(prototype);\n"
                 "    return builder;\n"
                 "}\n");
    const char* sources[][2] = {
        {"parseFromData", "std::string_view data"},
        {"parseFromInputStream", "std::istream& stream"},
        {"parseFromCodedInputStream", "::google::protobuf::io::CodedInputStream& input"}};
    for (const auto& source_ : sources) {
        Vars vars = vars_;
        vars["op"] = source_[0];
        vars["param"] = source_[1];
        // Takes the text after the last space as the argument name: in `std::string_view data` the
        // space is at index 16, so the name starts at 17 and is `data`. A new row must therefore
        // end in a parameter name that follows a space.
        vars["arg"] = std::string(source_[1]).substr(std::string(source_[1]).rfind(' ') + 1);
        // Default arguments are left out because the declarations in the class already have them.
        source.Print(
            vars,
            "std::shared_ptr<const $class$> $class$::$op$($param$,\n"
            "    ::platform::Error* error) {\n"
            "    return ::OMMessageSupport::parse<$class$>($arg$, "
            "::OMExtensionRegistry::empty(), error);\n"
            "}\n"
            "std::shared_ptr<const $class$> $class$::$op$($param$,\n"
            "    const ::OMExtensionRegistry& extensionRegistry, ::platform::Error* error) {\n"
            "    return ::OMMessageSupport::parse<$class$>($arg$, extensionRegistry, error);\n"
            "}\n");
    }
    // encode() and encodeDelimited() pass the cached size along. The stream writer calls
    // serializedSize() for its effect and drops the result: SerializeWithCachedSizes relies on
    // sizes worked out beforehand.
    source.Print(vars_,
                 "int32_t $class$::serializedSize() const {\n"
                 "    return ::OMMessageSupport::serializedSize(*this, omSerializedSize_);\n"
                 "}\n"
                 "std::string $class$::encode() const {\n"
                 "    return ::OMMessageSupport::encode(*this, serializedSize());\n"
                 "}\n"
                 "std::string $class$::encodeDelimited() const {\n"
                 "    return ::OMMessageSupport::encodeDelimited(*this, serializedSize());\n"
                 "}\n"
                 "void $class$::writeToCodedOutputStream(\n"
                 "    ::google::protobuf::io::CodedOutputStream& output) const {\n"
                 "    serializedSize();\n"
                 "    SerializeWithCachedSizes(&output);\n"
                 "}\n");
}

// Prints omFinish, the builder's mergeFrom and, for an envelope, the untyped extension operations.
void MessageWriter::writeSourceDefinitions(Printer& out) const {
    out.Print(vars_,
              "\n"
              "void $class$::omFinish(const ::OMExtensionRegistry* registry) {\n");
    // Two levels give the four spaces of a function body; the two Outdent calls before the closing
    // brace undo them.
    out.Indent();
    out.Indent();
    // Runs before the unknown fields are sorted, because it can put payloads back among them. A
    // null registry, as omTake() passes, skips it.
    if (isEnvelope()) {
        out.Print(
            "if (registry != nullptr && _impl_._extensions_.NumExtensions() > 0) {\n"
            "    ::OMMessageSupport::resolveExtensions(*this, _impl_._extensions_, *registry);\n"
            "}\n");
    }
    // Asking first avoids creating an unknown-field container just to sort nothing. The size is
    // reset because the content may have changed since it was computed.
    out.Print(
        "if (_internal_metadata_.have_unknown_fields()) {\n"
        "    ::OMMessageSupport::sortUnknownFields(*mutable_unknown_fields());\n"
        "}\n"
        "omSerializedSize_.store(-1, std::memory_order_relaxed);\n");
    // Stays true when no message field passes `registry` on; it decides whether the parameter has
    // to be marked as used below.
    bool unused = true;
    for (int i = 0; i < message_->field_count(); ++i) {
        const FieldDescriptor* field = message_->field(i);
        // Only messages have unknown fields and a cached size of their own, so other kinds need no
        // finishing.
        if (!isMessage(field)) {
            continue;
        }
        unused = false;
        Vars vars = fieldVars(field);
        if (field->is_repeated()) {
            // The call recurses through nested messages, so the whole tree is finished with the
            // same registry.
            out.Print(vars,
                      "for ($type$& element : *mutable_$pb$()) {\n"
                      "    element.omFinish(registry);\n"
                      "}\n");
        } else {
            // The presence test is needed because mutable_ would create the field and mark it
            // present, changing what gets encoded.
            out.Print(vars,
                      "if (has_$pb$()) {\n"
                      "    mutable_$pb$()->omFinish(registry);\n"
                      "}\n");
        }
    }
    // A message that is no envelope and has no message field would otherwise leave the parameter
    // unused, which compilers can warn about.
    if (unused && !isEnvelope()) {
        out.Print("(void)registry;\n");
    }
    out.Outdent();
    out.Outdent();
    out.Print("}\n");

    // The default instance has nothing set, so merging it would add nothing and the generated code
    // returns early.
    out.Print(vars_,
              "\n"
              "$builder$& $builder$::mergeFrom(const $class$& other) {\n"
              "    if (&other == &$class$::default_instance()) {\n"
              "        return *this;\n"
              "    }\n"
              "    $class$& m = omResult();\n");
    // MergeFrom alone would merge two payloads of the same extension field by field. Clearing
    // those that `other` also carries makes its payload replace the old one: with a set in the old
    // payload and b in the new, the result has b only. Extensions that `other` lacks are kept.
    if (isEnvelope()) {
        out.Print(
            "    ::OMMessageSupport::clearExtensionsPresentIn(m._impl_._extensions_, other,\n"
            "                                                 other._impl_._extensions_);\n");
    }
    out.Print(
        "    m.MergeFrom(other);\n"
        "    return *this;\n"
        "}\n");

    // The untyped operations go through reflection, which treats a field of another message type
    // as a fatal misuse, hence the check that comes first in the four that take a descriptor.
    // Setting a payload also checks its class, because CopyFrom needs both messages to be of the
    // same type. MutableMessage creates the payload if it is absent.
    if (isEnvelope()) {
        out.Print(vars_,
                  "\n"
                  "bool $class$::hasExtension(const ::OMExtensionDescriptor& extension) const {\n"
                  "    ::OMMessageSupport::checkEnvelope(extension, descriptor());\n"
                  "    return GetReflection()->HasField(*this, extension.field());\n"
                  "}\n"
                  "\n"
                  "const ::google::protobuf::Message& $class$::getExtension(\n"
                  "    const ::OMExtensionDescriptor& extension) const {\n"
                  "    ::OMMessageSupport::checkEnvelope(extension, descriptor());\n"
                  "    return GetReflection()->GetMessage(*this, extension.field());\n"
                  "}\n"
                  "\n"
                  "const ::google::protobuf::Message* $class$::getFirstExtension() const {\n"
                  "    return ::OMMessageSupport::firstExtension(*this, _impl_._extensions_);\n"
                  "}\n"
                  "\n"
                  "$builder$& $builder$::setExtension(const ::OMExtensionDescriptor& extension,\n"
                  "                                   const ::google::protobuf::Message& value) {\n"
                  "    $class$& m = omResult();\n"
                  "    ::OMMessageSupport::checkPayload(extension, m.descriptor(), value);\n"
                  "    m.GetReflection()->MutableMessage(&m, extension.field())->CopyFrom(value);\n"
                  "    return *this;\n"
                  "}\n"
                  "\n"
                  "$builder$& $builder$::clearExtension(const ::OMExtensionDescriptor& "
                  "extension) {\n"
                  "    $class$& m = omResult();\n"
                  "    ::OMMessageSupport::checkEnvelope(extension, m.descriptor());\n"
                  "    m.GetReflection()->ClearField(&m, extension.field());\n"
                  "    return *this;\n"
                  "}\n");
    }
}

}  // namespace omgen
