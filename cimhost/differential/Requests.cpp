#include "Requests.hpp"

#include "RequestScreen.hpp"
#include "XmlWriter.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

namespace cimdiff {
namespace {

using cimhost::ClassDefinition;
using cimhost::PropertyDefinition;

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    std::mt19937 engine_;
};

// Element text, escaped as the host escapes it.
std::string escape(const std::string& text) { return cimhost::XmlWriter::escape(text, false); }

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The instances the module serves, by key bindings.
using Keys = std::vector<std::pair<std::string, std::string>>;
std::vector<Keys> instancesOf(const std::string& className) {
    if (className == "QTX_CDRService") {
        return {{{"SystemCreationClassName", "QTX_System"}, {"SystemName", "QTX"},
                 {"CreationClassName", "QTX_CDRService"}, {"Name", "CDRService"}}};
    }
    std::vector<Keys> rows;
    if (className == "QTX_CDRServicePrefixBin" || className == "QTX_CDRServiceAccessBin") {
        const int count = className == "QTX_CDRServicePrefixBin" ? 8 : 5;
        const std::string stem = className.substr(4);
        for (int row = 0; row < count; ++row) rows.push_back({{"InstanceID", stem + "_" + std::to_string(row)}});
        return rows;
    }
    if (className == "QTX_CDRPushSetting") return {{{"InstanceID", "CDRPushSetting"}}};
    if (className == "QTX_CDRPushStatistics") return {{{"Name", "CDRPushStatistic"}}};
    if (className == "QTX_CDRPullStatistics") return {{{"Name", "CDRPullStatistic"}}};
    return {};
}

// A spelling of a CIM name: as declared, or in another case.
std::string spell(Random& random, const std::string& name) {
    switch (random.below(10)) {
    case 0: return cimhost::lowerCase(name);
    case 1: return upper(name);
    default: return name;
    }
}

struct Builder {
    Random& random;
    const cimhost::ClassRepository& classes;

    const ClassDefinition& anyClass() { return classes.classes()[random.below(classes.classes().size())]; }

    std::string className(const ClassDefinition& cls) {
        return random.chance(6) ? random.pick(std::vector<std::string>{"QTX_NoSuchClass", "CIM_ManagedElement", ""})
                                : spell(random, cls.name);
    }

    std::string namespacePath() {
        static const std::vector<std::vector<std::string>> paths = {
            {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"},
            {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"}, {"root", "cimv2"},
            {"ROOT", "CIMV2"}, {"root"}, {"root", "nowhere"}, {"interop"}, {}};
        std::string out = "<LOCALNAMESPACEPATH>";
        for (const std::string& part : random.pick(paths)) out += "<NAMESPACE NAME=\"" + part + "\"/>";
        return out + "</LOCALNAMESPACEPATH>";
    }

    std::string keyValue(const std::string& value) {
        switch (random.below(40)) {
        case 0: return "<KEYVALUE VALUETYPE=\"numeric\">" + escape(value) + "</KEYVALUE>";
        case 1: return "<VALUE.REFERENCE><CLASSNAME NAME=\"QTX_CDRService\"/></VALUE.REFERENCE>";
        default: return "<KEYVALUE VALUETYPE=\"string\">" + escape(value) + "</KEYVALUE>";
        }
    }

    // An instance name of the class: mostly right, otherwise with a wrong,
    // missing, extra, duplicated or differently spelled key.
    std::string instanceName(const ClassDefinition& cls, std::string* variant) {
        std::vector<Keys> instances = instancesOf(cls.name);
        Keys keys = instances.empty() ? Keys{{"InstanceID", "x"}} : random.pick(instances);
        *variant = "";
        switch (random.below(14)) {
        case 0: keys[random.below(keys.size())].second += "X"; *variant = "wrong-key-value"; break;
        case 1: keys.erase(keys.begin() + static_cast<long>(random.below(keys.size()))); *variant = "missing-key"; break;
        case 2: keys.push_back({"Extra", "1"}); *variant = "extra-key"; break;
        case 3: keys.push_back(keys[random.below(keys.size())]); *variant = "duplicated-key"; break;
        case 4: {
            auto& key = keys[random.below(keys.size())];
            key.first = cimhost::lowerCase(key.first);
            *variant = "key-name-case";
            break;
        }
        case 5: keys.clear(); *variant = "no-keys"; break;
        case 6: keys[random.below(keys.size())].second = ""; *variant = "empty-key-value"; break;
        default: break;
        }
        std::string out = "<INSTANCENAME CLASSNAME=\"" + className(cls) + "\">";
        for (auto& key : keys) out += "<KEYBINDING NAME=\"" + key.first + "\">" + keyValue(key.second) + "</KEYBINDING>";
        return out + "</INSTANCENAME>";
    }

    std::string boolParam(const char* name) {
        static const std::vector<std::string> values = {"TRUE", "FALSE", "true", "false", "yes", ""};
        return "<IPARAMVALUE NAME=\"" + std::string(name) + "\"><VALUE>" + random.pick(values) + "</VALUE></IPARAMVALUE>";
    }

    std::string propertyList(const ClassDefinition& cls) {
        std::string out = "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY>";
        std::size_t n = random.below(4);
        for (std::size_t i = 0; i < n; ++i) {
            if (random.chance(10)) out += "<VALUE>NoSuchProperty</VALUE>";
            else out += "<VALUE>" + spell(random, random.pick(cls.properties).name) + "</VALUE>";
        }
        return out + "</VALUE.ARRAY></IPARAMVALUE>";
    }

    // Optional parameters, each present or not.
    std::string options(const ClassDefinition& cls, std::initializer_list<const char*> names) {
        std::string out;
        for (const char* name : names) {
            if (!random.chance(30)) continue;
            if (std::string(name) == "PropertyList") out += propertyList(cls);
            else out += boolParam(name);
        }
        return out;
    }

    // A value for a property of type `type`: valid, out of range, of
    // another type, or text a device would not expect.
    std::string scalarText(const std::string& type, std::string* variant) {
        static const std::vector<std::string> strings = {"", "0", "1", "3", "9123", "10:30", "23:59", "24:00", "5",
                                                         "31", "6", "abc", "10.1.2.3", "user", "/cdr", "12345678",
                                                         "123456789", "  7 ", "-1", "0x10"};
        static const std::vector<std::string> numbers = {"0", "1", "2", "3", "4", "16", "24", "25", "100", "255",
                                                         "256", "65535", "65536", "4294967295", "4294967296",
                                                         "-1", "+5", "007", "0x1f", "1e3", "abc", "", " 12"};
        static const std::vector<std::string> booleans = {"TRUE", "FALSE", "true", "false", "1", "0", "yes", ""};
        static const std::vector<std::string> oddText = {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "\xe2\x82\xac""5",
                                                         "a\tb", "line\nbreak", "a&amp;b", "&lt;x&gt;", "1\r2",
                                                         "\xc3\x28"};
        // Not the character references &#127; (DEL) and &#x1;: a
        // CreateInstance or ModifyInstance carrying either can kill owcimomd
        // 3.0.2, and the rest of the run would compare against a new process.
        if (random.chance(8)) {
            *variant = "odd-text";
            return random.pick(oddText);
        }
        if (type == "string") return random.pick(strings);
        if (type == "boolean") return random.pick(booleans);
        if (type == "datetime") {
            return random.pick(std::vector<std::string>{"20261125103000.000000+000", "00000000000000.000000:000",
                                                        "20261125", "", "abc"});
        }
        return random.pick(numbers);
    }

    std::string otherType(const std::string& type) {
        static const std::vector<std::string> types = {"string", "uint8", "uint16", "uint32", "uint64", "sint8",
                                                       "sint32", "boolean", "real32", "datetime", "char16"};
        std::string other = random.pick(types);
        return other == type ? "string" : other;
    }

    // One PROPERTY of an instance sent to ModifyInstance or CreateInstance.
    std::string property(const PropertyDefinition& definition, std::string* variant) {
        std::string name = spell(random, definition.name);
        std::string type = definition.type;
        std::string typeAttribute = " TYPE=\"" + type + "\"";
        switch (random.below(16)) {
        case 0: typeAttribute = " TYPE=\"" + otherType(type) + "\""; *variant = "other-type"; break;
        case 1: typeAttribute = ""; *variant = "no-type"; break;
        case 2: *variant = "null"; return "<PROPERTY NAME=\"" + name + "\"" + typeAttribute + "/>";
        case 3: {
            *variant = "array-for-scalar";
            std::string dummy;
            return "<PROPERTY.ARRAY NAME=\"" + name + "\"" + typeAttribute + "><VALUE.ARRAY><VALUE>" +
                   escape(scalarText(type, &dummy)) + "</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>";
        }
        case 4: name = "NoSuchProperty"; *variant = "unknown-property"; break;
        default: break;
        }
        std::string text = scalarText(type, variant);
        // The odd texts carry their own character references.
        std::string value = *variant == "odd-text" ? text : escape(text);
        return "<PROPERTY NAME=\"" + name + "\"" + typeAttribute + "><VALUE>" + value + "</VALUE></PROPERTY>";
    }

    std::string instance(const ClassDefinition& cls, const std::string& classSpelling, std::string* variant) {
        std::string out = "<INSTANCE CLASSNAME=\"" + classSpelling + "\">";
        std::size_t n = 1 + random.below(3);
        for (std::size_t i = 0; i < n; ++i) {
            const PropertyDefinition& definition = random.pick(cls.properties);
            std::string propertyVariant;
            out += property(definition, &propertyVariant);
            if (!propertyVariant.empty() && variant->empty()) *variant = propertyVariant;
            if (random.chance(8)) {
                // The same property again, in another spelling and with
                // another value.
                PropertyDefinition twin = definition;
                twin.name = random.chance(50) ? cimhost::lowerCase(definition.name) : definition.name;
                std::string ignored;
                out += property(twin, &ignored);
                *variant = "duplicated-property";
            }
        }
        return out + "</INSTANCE>";
    }
};

std::string wrapIntrinsic(Builder& b, const std::string& operation, const std::string& params) {
    return "<IMETHODCALL NAME=\"" + operation + "\">" + b.namespacePath() + params + "</IMETHODCALL>";
}

std::string iparam(const std::string& name, const std::string& content) {
    return "<IPARAMVALUE NAME=\"" + name + "\">" + content + "</IPARAMVALUE>";
}

std::string classNameParam(const std::string& name) { return iparam("ClassName", "<CLASSNAME NAME=\"" + name + "\"/>"); }

struct Call {
    std::string kind;
    std::string cimMethod;  // the CIMMethod header
    std::string cimObject;  // the CIMObject header
    std::string body;       // the SIMPLEREQ's content
    bool writes = false;
};

Call intrinsic(Builder& b) {
    const ClassDefinition& cls = b.anyClass();
    std::string variant;
    Call call;
    auto op = [&](const std::string& name, const std::string& params, bool writes = false) {
        call.cimMethod = name;
        call.body = wrapIntrinsic(b, name, params);
        call.kind = name + (variant.empty() ? "" : "/" + variant);
        call.writes = writes;
    };
    switch (b.random.below(22)) {
    case 0: op("GetClass", classNameParam(b.className(cls)) + b.options(cls, {"LocalOnly", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"})); break;
    case 1: op("EnumerateClasses", (b.random.chance(50) ? classNameParam(b.className(cls)) : "") + b.options(cls, {"DeepInheritance", "LocalOnly", "IncludeQualifiers", "IncludeClassOrigin"})); break;
    case 2: op("EnumerateClassNames", (b.random.chance(50) ? classNameParam(b.className(cls)) : "") + b.options(cls, {"DeepInheritance"})); break;
    case 3:
    case 4: {
        std::string name = b.instanceName(cls, &variant);
        op("GetInstance", iparam("InstanceName", name) + b.options(cls, {"LocalOnly", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"}));
        break;
    }
    case 5:
    case 6: op("EnumerateInstances", classNameParam(b.className(cls)) + b.options(cls, {"LocalOnly", "DeepInheritance", "IncludeQualifiers", "IncludeClassOrigin", "PropertyList"})); break;
    case 7: op("EnumerateInstanceNames", classNameParam(b.className(cls))); break;
    case 8:
    case 9:
    case 10:
    case 11: {
        std::string name = b.instanceName(cls, &variant);
        std::string spelling = b.className(cls);
        std::string instanceVariant;
        std::string instance = b.instance(cls, spelling, &instanceVariant);
        if (variant.empty()) variant = instanceVariant;
        op("ModifyInstance", iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + name + instance + "</VALUE.NAMEDINSTANCE>") +
                                 b.options(cls, {"IncludeQualifiers", "PropertyList"}), true);
        break;
    }
    case 12: {
        // Not an empty class name: owcimomd 3.0.2 dies on a CreateInstance
        // whose INSTANCE has CLASSNAME="" (and starts again as a new
        // process, which would reset the module's counters mid-run).
        std::string spelling = b.className(cls);
        if (spelling.empty()) spelling = cls.name;
        std::string instance = b.instance(cls, spelling, &variant);
        op("CreateInstance", iparam("NewInstance", instance), true);
        break;
    }
    case 13: op("DeleteInstance", iparam("InstanceName", b.instanceName(cls, &variant)), true); break;
    case 14: {
        std::string name = b.instanceName(cls, &variant);
        std::string property = b.random.chance(10) ? "NoSuchProperty" : spell(b.random, b.random.pick(cls.properties).name);
        op("GetProperty", iparam("InstanceName", name) + iparam("PropertyName", "<VALUE>" + property + "</VALUE>"));
        break;
    }
    case 15: {
        std::string name = b.instanceName(cls, &variant);
        const PropertyDefinition& definition = b.random.pick(cls.properties);
        std::string property = b.random.chance(10) ? "NoSuchProperty" : spell(b.random, definition.name);
        std::string value = b.random.chance(10) ? "" : iparam("NewValue", "<VALUE>" + escape(b.scalarText(definition.type, &variant)) + "</VALUE>");
        op("SetProperty", iparam("InstanceName", name) + iparam("PropertyName", "<VALUE>" + property + "</VALUE>") + value, true);
        break;
    }
    case 16: {
        static const std::vector<std::string> ops = {"Associators", "AssociatorNames", "References", "ReferenceNames"};
        std::string operation = b.random.pick(ops);
        std::string object = b.random.chance(50) ? b.instanceName(cls, &variant) : "<CLASSNAME NAME=\"" + b.className(cls) + "\"/>";
        std::string params = iparam("ObjectName", object);
        if (operation.rfind("Associator", 0) == 0 && b.random.chance(30)) {
            params += iparam("AssocClass", "<CLASSNAME NAME=\"" + b.className(b.anyClass()) + "\"/>");
        }
        if (b.random.chance(30)) params += iparam("ResultClass", "<CLASSNAME NAME=\"" + b.className(b.anyClass()) + "\"/>");
        if (b.random.chance(20)) params += iparam("Role", "<VALUE>Antecedent</VALUE>");
        op(operation, params);
        break;
    }
    case 17: {
        static const std::vector<std::string> queries = {
            "SELECT * FROM QTX_CDRService", "select DigitsLimit from qtx_cdrservice",
            "SELECT * FROM QTX_CDRServicePrefixBin WHERE InstanceID = 'CDRServicePrefixBin_3'",
            "SELECT * FROM QTX_NoSuchClass", "SELECT FROM", "DELETE FROM QTX_CDRService"};
        std::string language = b.random.chance(80) ? "WQL" : b.random.pick(std::vector<std::string>{"wql", "CQL", "SQL"});
        op("ExecQuery", iparam("QueryLanguage", "<VALUE>" + language + "</VALUE>") +
                            iparam("Query", "<VALUE>" + escape(b.random.pick(queries)) + "</VALUE>"));
        break;
    }
    case 18: {
        static const std::vector<std::string> names = {"Key", "Description", "NoSuchQualifier", "key"};
        if (b.random.chance(50)) op("GetQualifier", iparam("QualifierName", "<VALUE>" + b.random.pick(names) + "</VALUE>"));
        else op("EnumerateQualifiers", "");
        break;
    }
    case 19: op("DeleteClass", classNameParam("QTX_NoSuchClass")); break;
    case 20: op(b.random.pick(std::vector<std::string>{"NoSuchOperation", "getinstance", "GETCLASS"}), classNameParam(cls.name)); break;
    default: {
        // A parameter that is missing, unknown or given twice.
        std::string name = b.instanceName(cls, &variant);
        variant = "parameters";
        switch (b.random.below(3)) {
        case 0: op("GetInstance", ""); break;
        case 1: op("GetInstance", iparam("InstanceName", name) + iparam("Bogus", "<VALUE>1</VALUE>")); break;
        default: op("GetInstance", iparam("InstanceName", name) + iparam("InstanceName", name)); break;
        }
    }
    }
    call.cimObject = "root%2Fcimv2";
    return call;
}

Call extrinsic(Builder& b) {
    std::vector<const ClassDefinition*> withMethods;
    for (const ClassDefinition& cls : b.classes.classes()) {
        if (!cls.methods.empty()) withMethods.push_back(&cls);
    }
    const ClassDefinition& cls = *withMethods[b.random.below(withMethods.size())];
    std::string method = b.random.chance(8) ? "NoSuchMethod" : spell(b.random, b.random.pick(cls.methods).name);
    std::string variant;
    std::string target;
    std::string path = b.namespacePath();
    if (b.random.chance(15)) {
        target = "<LOCALCLASSPATH>" + path + "<CLASSNAME NAME=\"" + b.className(cls) + "\"/></LOCALCLASSPATH>";
        variant = "on-class";
    } else {
        target = "<LOCALINSTANCEPATH>" + path + b.instanceName(cls, &variant) + "</LOCALINSTANCEPATH>";
    }
    std::string params;
    if (b.random.chance(15)) {
        params = "<PARAMVALUE NAME=\"Extra\" PARAMTYPE=\"uint32\"><VALUE>1</VALUE></PARAMVALUE>";
        variant = "parameters";
    }
    Call call;
    call.kind = "method " + method + (variant.empty() ? "" : "/" + variant);
    call.cimMethod = method;
    call.cimObject = "root%2Fcimv2%3A" + cls.name;
    call.body = "<METHODCALL NAME=\"" + method + "\">" + target + params + "</METHODCALL>";
    // PushFileNow runs the transfer; the others count or clip.
    call.writes = true;
    return call;
}

std::string envelope(const std::string& simpleReq, const std::string& cimVersion = "2.0",
                     const std::string& protocolVersion = "1.0") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"" + cimVersion +
           "\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"" + protocolVersion + "\"><SIMPLEREQ>" +
           simpleReq + "</SIMPLEREQ></MESSAGE></CIM>";
}

struct Head {
    std::vector<std::pair<std::string, std::string>> fields;
    void set(const std::string& name, const std::string& value) {
        for (auto& field : fields) {
            if (field.first == name) {
                field.second = value;
                return;
            }
        }
        fields.push_back({name, value});
    }
    void remove(const std::string& name) {
        fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }),
                     fields.end());
    }
};

Request finish(const std::string& kind, bool writes, Head head, const std::string& body) {
    Request request{kind, writes, "POST /cimom HTTP/1.1\r\n"};
    for (const auto& field : head.fields) request.raw += field.first + ": " + field.second + "\r\n";
    request.raw += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return request;
}

Head standardHead(const Call& call) {
    Head head;
    head.fields = {{"Host", kHostPlaceholder},
                   {"Content-Type", "application/xml; charset=\"utf-8\""},
                   {"Accept", "application/xml"},
                   {"Authorization", "Basic b3d1c2VyOm93cGFzcw=="},
                   {"CIMOperation", "MethodCall"},
                   {"CIMMethod", call.cimMethod},
                   {"CIMObject", call.cimObject},
                   {"CIMProtocolVersion", "1.0"}};
    return head;
}

// The same call with something wrong in its HTTP head or its XML.
Request protocolVariant(Builder& b, const Call& call) {
    Head head = standardHead(call);
    std::string body = envelope(call.body);
    std::string variant;
    switch (b.random.below(14)) {
    case 0: head.remove("Host"); variant = "no-host"; break;
    case 1: head.remove("CIMOperation"); variant = "no-cimoperation"; break;
    case 2: head.set("CIMMethod", "Other"); variant = "cimmethod-mismatch"; break;
    case 3: head.remove("CIMMethod"); variant = "no-cimmethod"; break;
    case 4: head.remove("Content-Type"); variant = "no-content-type"; break;
    case 5: head.set("Content-Type", "text/plain"); variant = "content-type-text"; break;
    case 6: head.set("CIMProtocolVersion", "2.0"); variant = "protocol-version"; break;
    case 7: head.remove("Authorization"); variant = "no-credentials"; break;
    case 8: head.set("Authorization", "Basic b3d1c2VyOndyb25n"); variant = "wrong-password"; break;
    case 9: head.set("CIMObject", "root%2Fother"); variant = "cimobject-mismatch"; break;
    case 10: body = envelope(call.body, "3.0"); variant = "cim-version"; break;
    case 11: body = body.substr(0, b.random.below(body.size())); variant = "truncated-xml"; break;
    case 12: {
        std::size_t at = body.find("</MESSAGE>");
        body.erase(at, std::string("</MESSAGE>").size());
        variant = "unclosed-element";
        break;
    }
    default: body.insert(body.find("<SIMPLEREQ>"), "<SIMPLEREQ>"); variant = "nested-simplereq"; break;
    }
    return finish("protocol/" + variant + " " + call.cimMethod, false, head, body);
}

}  // namespace

std::vector<Request> generateRequests(const cimhost::ClassRepository& classes, uint32_t seed, std::size_t count) {
    Random random(seed);
    Builder builder{random, classes};
    std::vector<Request> requests;
    requests.reserve(count);
    while (requests.size() < count) {
        unsigned roll = static_cast<unsigned>(random.below(100));
        Call call = roll < 70 ? intrinsic(builder) : extrinsic(builder);
        if (roll >= 90) {
            requests.push_back(protocolVariant(builder, call));
            continue;
        }
        // Bytes that are not UTF-8 decide the answer whatever else the
        // request holds.
        std::string kind = cimhost::isUtf8(call.body) ? call.kind : call.kind.substr(0, call.kind.find('/')) + "/not-utf8";
        requests.push_back(finish(kind, call.writes, standardHead(call), envelope(call.body)));
    }
    return requests;
}

void writeBlock(std::ostream& out, const std::string& label, const std::string& bytes) {
    out << label << ' ' << bytes.size() << '\n' << bytes << '\n';
}

std::string readBlock(std::istream& in, const std::string& label) {
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error("expected \"" + label + "\", found the end");
    std::size_t space = line.rfind(' ');
    if (space == std::string::npos || line.compare(0, space, label) != 0) {
        throw std::runtime_error("expected \"" + label + " <size>\", found \"" + line + "\"");
    }
    std::size_t size = std::stoul(line.substr(space + 1));
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.get() != '\n') {
        throw std::runtime_error("block \"" + label + "\" is cut short");
    }
    return bytes;
}

void writeRequest(std::ostream& out, const Request& request) {
    out << "kind " << request.kind << '\n' << "writes " << (request.writes ? 1 : 0) << '\n';
    writeBlock(out, "request", request.raw);
}

bool readRequest(std::istream& in, Request& request) {
    std::string line;
    while (std::getline(in, line) && line.empty()) {
    }
    if (!in) return false;
    if (line.rfind("kind ", 0) != 0) throw std::runtime_error("expected \"kind ...\", found \"" + line + "\"");
    request.kind = line.substr(5);
    if (!std::getline(in, line) || (line != "writes 0" && line != "writes 1")) {
        throw std::runtime_error("expected \"writes 0|1\" after kind " + request.kind);
    }
    request.writes = line == "writes 1";
    request.raw = readBlock(in, "request");
    return true;
}

}  // namespace cimdiff
