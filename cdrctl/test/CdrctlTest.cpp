// cdrctl against cimhost serving the real module; the registry, the crontab
// and the module's answers checked with zpo. Each test has its own state
// directory and port.
#include <arpa/inet.h>
#include <crypt.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <regex>

#include "CimClient.hpp"
#include "LoadSupport.hpp"

namespace cdrctl::test {
namespace {

using cimhost::test::CommandResult;
using cimhost::test::HostProcess;
using cimhost::test::runCommand;
using cimhost::test::TempDir;
using nlohmann::json;

// Beside the configured service of the host's tests: the bins empty, and a
// push server entered while no push is scheduled.
const char* const kPushSeed[] = {
    "set-binary CDR CDRService 'PREFIX BIN' "
    "0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c",
    "set-binary CDR CDRService 'ACCESS BIN' 0c0c0c0c0c000c0c0c0c0c000c0c0c0c0c000c0c0c0c0c000c0c0c0c0c00",
    "set-binary CDR CDRPush TransferType 04",       "set-string CDR CDRPush IpAddr 192.0.2.10",
    "set-string CDR CDRPush UserName cdr",          "set-string CDR CDRPush Password s3cret",
    "set-string CDR CDRPush DestFolder /cdr/in",    "set-binary CDR CDRPush NumRetry 03",
    "set-binary CDR CDRPush CompressFlag 00",       "set-binary CDR CDRPush DeleteFlag 01",
    "set-binary CDR CDRPush IncludeMetricsFlag 00", "set-string CDR CDRPush TranTime 08:00",
};

// An object manager started by someone else (CDR_E2E_URL, e.g. a real
// owcimomd as http://user:password@127.0.0.1:PORT, serving the module on the
// state directory CDR_E2E_ZPO_ROOT), or else cimhost started per test.
struct ExternalObjectManager {
    std::string url, user, password, zpoRoot;
};
std::optional<ExternalObjectManager> externalObjectManager() {
    const char* url = std::getenv("CDR_E2E_URL");
    const char* root = std::getenv("CDR_E2E_ZPO_ROOT");
    if (!url || !*url || !root || !*root) return std::nullopt;
    std::smatch parts;
    std::string text = url;
    if (!std::regex_match(text, parts, std::regex("(https?://)(?:([^:@/]*):([^@/]*)@)?(.*)"))) return std::nullopt;
    return ExternalObjectManager{parts[1].str() + parts[4].str(), parts[2], parts[3], root};
}

class Cdrctl : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("CDRCTL_USER");
        unsetenv("CDRCTL_PASSWORD");
        setenv("ZPO_ROOT", external ? external->zpoRoot.c_str() : state.path().c_str(), 1);
        for (const std::string& entry : cimhost::test::deviceSeed()) ASSERT_EQ(zpo("reg " + entry).exitCode, 0);
        for (const char* entry : kPushSeed) ASSERT_EQ(zpo(std::string("reg ") + entry).exitCode, 0) << entry;
        if (!external) return startHost({});
        setenv("CDRCTL_URL", external->url.c_str(), 1);
        if (!external->user.empty()) setenv("CDRCTL_USER", external->user.c_str(), 1);
        if (!external->password.empty()) setenv("CDRCTL_PASSWORD", external->password.c_str(), 1);
    }

    void startHost(std::vector<std::string> extra) {
        host.reset();
        std::vector<std::string> args{"--provider", CDR_PROVIDER, "--mof", CDR_MOF};
        args.insert(args.end(), extra.begin(), extra.end());
        host = std::make_unique<HostProcess>(CIMHOST_BINARY, args,
                                             state.file("host" + std::to_string(++hostsStarted) + ".log"));
        ASSERT_TRUE(host->running()) << host->log();
        setenv("CDRCTL_URL", ("http://127.0.0.1:" + std::to_string(host->port())).c_str(), 1);
    }

    // Standard input is not a terminal, so cdrctl never asks for anything.
    CommandResult cdrctl(const std::string& arguments) {
        return runCommand(std::string(CDRCTL_BINARY) + " " + arguments + " </dev/null", scratch);
    }
    json cdrctlJson(const std::string& arguments, int expectedExit = 0) {
        CommandResult result = cdrctl("--json " + arguments);
        EXPECT_EQ(result.exitCode, expectedExit) << arguments << "\n" << result.err;
        return json::parse(result.out);
    }
    CommandResult zpo(const std::string& arguments) {
        return runCommand(cimhost::test::zpoCommand() + " " + arguments, scratch);
    }
    std::string entry(const std::string& section, const std::string& key) {
        return zpo("reg get CDR " + section + " '" + key + "'").out;
    }
    std::string registry() { return zpo("reg list CDR").out; }
    std::string crontab() { return zpo("sched list").out; }

    const std::optional<ExternalObjectManager> external = externalObjectManager();
    TempDir state;
    TempDir scratch;
    std::unique_ptr<HostProcess> host;
    int hostsStarted = 0;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Cdrctl, ShowsEveryObjectAndMarksWhatDoesNotApply) {
    CommandResult push = cdrctl("show push");
    ASSERT_EQ(push.exitCode, 0) << push.err;
    EXPECT_TRUE(std::regex_search(push.out, std::regex("TransferType +4 \\(no scheduled push\\)"))) << push.out;
    EXPECT_TRUE(std::regex_search(push.out, std::regex("IPAddress +not applicable"))) << push.out;

    json all = cdrctlJson("show");
    ASSERT_EQ(all["objects"].size(), 6u);
    std::map<std::string, json> byName;
    for (const json& object : all["objects"]) byName[object["object"]] = object;
    EXPECT_EQ(byName["prefix-bins"]["instances"].size(), 8u);
    EXPECT_EQ(byName["access-bins"]["instances"].size(), 5u);
    EXPECT_EQ(byName["access-bins"]["instances"][4]["row"], 4);
    EXPECT_EQ(byName["access-bins"]["instances"][4]["properties"]["SuppressBin"], "0");
    json service = byName["service"]["instances"][0];
    EXPECT_EQ(service["properties"]["DigitsLimit"], 16);
    EXPECT_EQ(service["properties"]["FeatureCode"], "12");
    EXPECT_EQ(service["properties"]["DNISInfo"], false);
    EXPECT_EQ(service["keys"]["Name"], "CDRService");
    json pushSetting = byName["push"]["instances"][0];
    EXPECT_EQ(pushSetting["properties"]["TransferType"], 4);
    EXPECT_EQ(pushSetting["properties"]["IPAddress"], nullptr);
    EXPECT_EQ(pushSetting["notApplicable"].size(), 11u);
    // With a daily push the server settings apply; the password stays hidden.
    ASSERT_EQ(zpo("reg set-binary CDR CDRPush TransferType 00").exitCode, 0);
    pushSetting = cdrctlJson("show push")["objects"][0]["instances"][0];
    EXPECT_EQ(pushSetting["properties"]["IPAddress"], "192.0.2.10");
    EXPECT_EQ(pushSetting["properties"]["NumRetry"], 3);
    EXPECT_EQ(pushSetting["properties"]["Password"], "********");
    EXPECT_EQ(pushSetting["notApplicable"], json::array({"TransferDayOfMonth", "TransferDayOfWeek"}));
    EXPECT_EQ(cdrctlJson("show push --show-secrets")["objects"][0]["instances"][0]["properties"]["Password"],
              "s3cret");
}

// The first data loss: a full-instance modify while no push is scheduled
// wrote the empty values of the settings that did not apply.
TEST_F(Cdrctl, FlagChangeWhilePushIsOffKeepsTheServerSettings) {
    std::string before = registry();
    CommandResult set = cdrctl("set push CompressFlag=true");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "push: wrote CompressFlag=true\n");
    std::string expected = std::regex_replace(before, std::regex("CompressFlag\tbinary 00"), "CompressFlag\tbinary 01");
    EXPECT_NE(expected, before);
    EXPECT_EQ(registry(), expected);
}

// The second: while a weekly push is set, a modify carried the day of month
// back empty and failed with 301 after writing what came before.
TEST_F(Cdrctl, TimeChangeOfAWeeklyPushKeepsItsDay) {
    ASSERT_EQ(cdrctl("set push TransferType=weekly TransferDayOfWeek=3").exitCode, 0);
    std::string before = registry();
    CommandResult set = cdrctl("set push TransferTime=10:30");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(registry(), std::regex_replace(before, std::regex("TranTime\tstring 08:00"), "TranTime\tstring 10:30"));
    EXPECT_EQ(crontab(), "30 10 * * 3 /qv/bin/CDRTransfer\n");
}

TEST_F(Cdrctl, MonthlySwitchWorksInOneCommandWhateverTheOrder) {
    CommandResult set = cdrctl("set push TransferType=2 TransferTime=02:30 TransferDayOfMonth=15");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "push: wrote TransferTime=02:30, TransferDayOfMonth=15, TransferType=2\n");
    EXPECT_EQ(entry("CDRPush", "TransferType"), "binary 02\n");
    EXPECT_EQ(entry("CDRPush", "TranDateOfMonth"), "string 15\n");
    EXPECT_EQ(crontab(), "30 2 15 * * /qv/bin/CDRTransfer\n");
    // Back to no push removes the schedule; the server settings stay.
    ASSERT_EQ(cdrctl("set push TransferType=4 TransferTime=03:00").exitCode, 0);
    EXPECT_EQ(crontab(), "");
    EXPECT_EQ(entry("CDRPush", "IpAddr"), "string 192.0.2.10\n");
}

TEST_F(Cdrctl, ScheduleThatNeedsAnUnreadableDayIsRefused) {
    std::string before = registry();
    CommandResult set = cdrctl("set push TransferType=monthly");
    EXPECT_EQ(set.exitCode, 3);
    EXPECT_TRUE(contains(set.err, "TransferType 2 (monthly) needs TransferDayOfMonth=... in the same command"))
        << set.err;
    EXPECT_TRUE(contains(set.err, "nothing was written")) << set.err;
    EXPECT_EQ(registry(), before);
}

TEST_F(Cdrctl, NonAsciiTextIsRefusedWithTheReason) {
    ASSERT_EQ(zpo("reg set-binary CDR CDRPush TransferType 00").exitCode, 0);
    std::string before = registry();
    CommandResult set = cdrctl("set push IPAddress=192.0.2.99 UserName=Müller");
    EXPECT_EQ(set.exitCode, 3);
    EXPECT_TRUE(contains(set.err, "UserName holds a non-ASCII character: the device stores text as ISO 8859-1"))
        << set.err;
    EXPECT_EQ(registry(), before);
    json refused = cdrctlJson("set push DestFolder=/tmp/é", 3);
    EXPECT_EQ(refused["error"]["kind"], "refused");
    EXPECT_EQ(refused["error"]["refused"][0]["property"], "DestFolder");
}

TEST_F(Cdrctl, ValuesAreCheckedWithTheModulesRulesBeforeAnythingIsSent) {
    const std::pair<const char*, const char*> cases[] = {
        {"service DigitsLimit=25", "DigitsLimit must be <= 24"},
        {"service DigitsLimit=2", "DigitsLimit must be >= 3"},
        {"service FeatureCode=1234", "FeatureCode length must be must be <= 3"},
        {"service FeatureCode=9a", "FeatureCode takes digits only"},
        {"service ClipFileSize_100K=300", "ClipFileSize_100K must be <= 255: the device keeps one byte"},
        {"service Format=x", "Format must be a whole number from 0 to 255"},
        {"service DNISInfo=maybe", "DNISInfo must be true or false"},
        {"prefix-bins --row 0 PrefixBin=123456789", "PrefixBin length must be must be <= 8"},
        {"prefix-bins --row 0 PrefixBin=12a", "PrefixBin takes the digits 0-9 only"},
        {"access-bins --row 1 SuppressBin=100", "SuppressBin length must be must be <= 2"},
        {"access-bins --row 1 SuppressBin=17", "SuppressBin must be a number from 0 to 16"},
        {"push TransferTime=24:00", "TransferTime must be HH:MM with hour 0-23"},
        {"push TransferTime=7:5", "TransferTime must be HH:MM"},
        {"push TransferDayOfWeek=7", "TransferDayOfWeek must be a number from 0 to 6"},
        {"push TransferDayOfMonth=0", "TransferDayOfMonth must be a number from 1 to 31"},
        {"push TransferType=5", "TransferType must be 0 or daily"},
        {"push NumRetry=300", "NumRetry must be <= 255"},
        {"push \"UserName=$(printf 'a\\tb')\"", "UserName holds a control character"},
        {"push InstanceID=x", "InstanceID is read only"},
    };
    std::string before = registry();
    for (const auto& [arguments, message] : cases) {
        CommandResult set = cdrctl(std::string("set ") + arguments);
        EXPECT_EQ(set.exitCode, 3) << arguments;
        EXPECT_TRUE(contains(set.err, message)) << arguments << "\n" << set.err;
    }
    // Every refused value is named, and a good one beside them is not sent.
    CommandResult two = cdrctl("set service Format=2 DigitsLimit=30 FeatureCode=12345");
    EXPECT_TRUE(contains(two.err, "DigitsLimit must be <= 24\nFeatureCode length")) << two.err;
    EXPECT_EQ(registry(), before);
    // The limits themselves pass.
    ASSERT_EQ(cdrctl("set service DigitsLimit=24 ClipFileSize_100K=255").exitCode, 0);
    ASSERT_EQ(cdrctl("set access-bins --row 2 AccessBin=123 SuppressBin=16").exitCode, 0);
    EXPECT_EQ(entry("CDRService", "DIGITSLIMIT"), "binary 00 18\n");
    EXPECT_EQ(entry("CDRService", "ACCESS BIN"),
              "binary 0c 0c 0c 0c 0c 00 0c 0c 0c 0c 0c 00 01 02 03 0c 0c 10 0c 0c 0c 0c 0c 00 0c 0c 0c 0c 0c 00\n");
}

TEST_F(Cdrctl, CommandLineMistakesAreNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"set nothing X=1", "nothing not in"},
        {"set service Colour=red", "service has no property \"Colour\"; it can set: Format, ReportType"},
        {"set service DigitsLimit", "\"DigitsLimit\" is not of the form NAME=VALUE"},
        {"set service DigitsLimit=20 digitslimit=21", "DigitsLimit is given twice"},
        {"set prefix-bins PrefixBin=1", "prefix-bins has rows: name one with --row N"},
        {"set prefix-bins --row 9 PrefixBin=1", "prefix-bins has no row 9 (rows: 0 to 7)"},
        {"set push --row 1 NumRetry=1", "push has no rows"},
        {"call push Explode", "push has no method \"Explode\"; it has: PushFileNow"},
        {"call prefix-bins Refresh --row 0", "prefix-bins has no method \"Refresh\"; it has none"},
        {"", "A subcommand is required"},
    };
    for (const auto& [arguments, message] : cases) {
        CommandResult result = cdrctl(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_TRUE(contains(result.err, message)) << arguments << "\n" << result.err;
    }
    CommandResult help = cdrctl("set --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "301 the device refused the value as invalid")) << help.out;
    EXPECT_TRUE(contains(help.out, "3  a value failed the checks; nothing was sent")) << help.out;
}

TEST_F(Cdrctl, DeviceFailureNamesWhatWasWrittenBeforeIt) {
    ASSERT_EQ(zpo("fault set reg-write CDR CDRService LANG 0x200011").exitCode, 0);
    CommandResult set = cdrctl("set service DigitsLimit=20 Language=1 Format=2");
    EXPECT_EQ(set.exitCode, 5);
    // OpenWBEM 3.0 words the code before the module's message: "general error (101)".
    EXPECT_TRUE(std::regex_match(set.err, std::regex(
                    "cdrctl: service: Language=1 was not written: CIM error 1 \\(CIM_ERR_FAILED\\): (.*\\()?101\\)? "
                    "\\(status 101: the device could not write the value to its registry\\)\n"
                    "  written before it: Format=2\n"
                    "  not written: DigitsLimit=20\n")))
        << set.err;
    EXPECT_EQ(entry("CDRService", "FORMAT"), "binary 02\n");
    EXPECT_EQ(entry("CDRService", "DIGITSLIMIT"), "binary 00 10\n");
    json failed = cdrctlJson("set service Format=3 Language=1", 5);
    EXPECT_EQ(failed["error"]["written"], json::array({"Format"}));
    EXPECT_EQ(failed["error"]["failed"], "Language");
    EXPECT_EQ(failed["error"]["cause"]["code"], 1);
    EXPECT_TRUE(contains(failed["error"]["cause"]["meaning"], "status 101")) << failed;
    // A read failure leaves the property out; show says so.
    ASSERT_EQ(zpo("fault set reg-read CDR CDRService DATE 0x200011").exitCode, 0);
    CommandResult show = cdrctl("show service");
    EXPECT_TRUE(std::regex_search(show.out, std::regex("DateFormat +could not be read"))) << show.out;
    EXPECT_EQ(cdrctlJson("show service")["objects"][0]["instances"][0]["unreadable"], json::array({"DateFormat"}));
}

TEST_F(Cdrctl, MethodsAnswerWithTheirResults) {
    CommandResult push = cdrctl("call push pushfilenow");
    ASSERT_EQ(push.exitCode, 0) << push.err;
    EXPECT_EQ(push.out, "push PushFileNow: 1\n");
    EXPECT_EQ(cdrctl("refresh pull-stats").out, "pull-stats Refresh: 1\n");
    EXPECT_EQ(cdrctlJson("refresh pull-stats")["returnValue"], 2);
    EXPECT_EQ(cdrctl("refresh push-stats").out, "push-stats Refresh: 1\n");
    EXPECT_EQ(cdrctl("clip").out, "service ClipFile: 1\n");
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(Cdrctl, TransportAndCredentialErrorsAreNamed) {
    CommandResult refused = cdrctl("show push --url http://127.0.0.1:" + std::to_string(freePort()));
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(contains(refused.err, "no answer from http://127.0.0.1:")) << refused.err;
    CommandResult namespaceError = cdrctl("show push --namespace root/elsewhere");
    EXPECT_EQ(namespaceError.exitCode, 5);
    EXPECT_TRUE(contains(namespaceError.err, "CIM error 3 (CIM_ERR_INVALID_NAMESPACE)")) << namespaceError.err;
    CommandResult badUrl = cdrctl("show push --url ftp://x");
    EXPECT_EQ(badUrl.exitCode, 4);
    EXPECT_TRUE(contains(badUrl.err, "is not of the form http[s]://HOST[:PORT][/PATH]")) << badUrl.err;

    std::string user = "admin", password = "letmein";
    if (external) {
        if (external->user.empty()) GTEST_SKIP() << "the object manager asks for no credentials";
        user = external->user;
        password = external->password;
    } else {
        struct crypt_data data {};
        std::ofstream(state.file("auth")) << user << ":" << crypt_r(password.c_str(), "$6$cdrctltest$", &data) << "\n";
        startHost({"--auth-file", state.file("auth")});
    }
    unsetenv("CDRCTL_USER");
    unsetenv("CDRCTL_PASSWORD");
    CommandResult anonymous = cdrctl("show push");
    EXPECT_EQ(anonymous.exitCode, 4);
    EXPECT_TRUE(contains(anonymous.err, "the object manager asks for a user name and password; give the user with "
                                        "--user or CDRCTL_USER and the password in CDRCTL_PASSWORD"))
        << anonymous.err;
    EXPECT_EQ(cdrctlJson("show push", 4)["error"]["kind"], "authentication");
    setenv("CDRCTL_USER", user.c_str(), 1);
    setenv("CDRCTL_PASSWORD", "wrong", 1);
    EXPECT_TRUE(contains(cdrctl("show push").err, "refused the user name or password"));
    setenv("CDRCTL_PASSWORD", password.c_str(), 1);
    CommandResult allowed = cdrctl("set push NumRetry=5");
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(entry("CDRPush", "NumRetry"), "binary 05\n");
}

// Whatever answers that is not CIM-XML is named for what it is.
TEST(CdrctlAnswers, AnswersThatAreNotCimXmlAreNamed) {
    struct Answer {
        int status;
        const char* cimError;
        const char* body;
        const char* message;
    };
    const Answer answers[] = {
        {400, "request-not-valid", "", "the object manager answered HTTP 400 Bad Request (CIMError: request-not-valid)"},
        {200, nullptr, "<html></html>", "the answer is not a CIM-XML response (no IMETHODRESPONSE)"},
        {200, nullptr, "<CIM><", "the answer is not well-formed XML"},
    };
    std::atomic<size_t> current{0};
    httplib::Server server;
    server.Post("/cimom", [&](const httplib::Request& request, httplib::Response& response) {
        // OpenWBEM 3.0 refuses requests that do not accept XML.
        if (request.get_header_value("Accept") != "application/xml") {
            response.status = 406;
            return;
        }
        const Answer& answer = answers[current];
        response.status = answer.status;
        if (answer.cimError) response.set_header("CIMError", answer.cimError);
        response.set_content(answer.body, "application/xml");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    TempDir scratch;
    for (size_t i = 0; i < std::size(answers); ++i) {
        current = i;
        CommandResult shown = runCommand(std::string(CDRCTL_BINARY) + " show push --url http://127.0.0.1:" +
                                             std::to_string(port) + " </dev/null",
                                         scratch);
        EXPECT_EQ(shown.exitCode, 4);
        EXPECT_TRUE(contains(shown.err, answers[i].message)) << shown.err;
    }
    server.stop();
    serving.join();
}

// The object manager adds every class property it is not told to leave out,
// and rebuilds the keys from the instance: the request names both.
TEST(CdrctlRequest, ModifyCarriesTheKeysAndListsExactlyWhatItSets) {
    CimClient client(Connection{});
    InstanceName name{"QTX_CDRPushSetting", {{"InstanceID", "string", "CDRPushSetting"}}};
    std::string body = client.modifyInstanceBody(name, {{"TransferTime", "string", CimValue::scalar("10:30"), {}}});
    EXPECT_TRUE(contains(body, "<INSTANCE CLASSNAME=\"QTX_CDRPushSetting\"><PROPERTY NAME=\"InstanceID\" "
                               "TYPE=\"string\"><VALUE>CDRPushSetting</VALUE></PROPERTY><PROPERTY "
                               "NAME=\"TransferTime\" TYPE=\"string\"><VALUE>10:30</VALUE></PROPERTY></INSTANCE>"))
        << body;
    EXPECT_TRUE(contains(body, "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>InstanceID</VALUE>"
                               "<VALUE>TransferTime</VALUE></VALUE.ARRAY></IPARAMVALUE>"))
        << body;
}

}  // namespace
}  // namespace cdrctl::test
