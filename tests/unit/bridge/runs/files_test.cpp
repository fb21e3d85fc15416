// The file functions against real files: writes, patches and appends, read windows, their
// failure texts, the device policy, and files that are not regular (a FIFO, a folder).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge/base/base64.h"
#include "bridge/device/policy.h"
#include "bridge/runs/files.h"
#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::string b64(const std::string &bytes) {
    std::string out(bytes.size() / 3 * 4 + 8, '\0');
    size_t n = b64_encode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out.data(),
                          out.size());
    out.resize(n);
    return out;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// "ok:<result>" or "err:<text>".
std::string call(int (*fn)(const char *, size_t, char **, size_t *, char *, size_t),
                 const std::string &args) {
    char *result = nullptr;
    size_t size = 0;
    char err[FILE_ERROR_MAX];
    if (fn(args.data(), args.size(), &result, &size, err, sizeof err) != 0) {
        EXPECT_EQ(result, nullptr);
        return std::string("err:") + err;
    }
    std::string out = "ok:" + std::string(result, size);
    std::free(result);
    return out;
}

std::string write_call(const std::string &args) {
    return call(file_write_b64, args);
}
std::string read_call(const std::string &args) {
    return call(file_read_b64, args);
}

TEST(FileFunctions, WriteTable) {
    TempHome home;
    policy_load();
    const std::string f = home / "f.txt";
    struct Case {
        std::string before;  // "<none>": no file
        std::string args;
        std::string answer;
        std::string after;
    } cases[] = {
        {"<none>", R"({"path":"F","dataB64":")" + b64("hello") + "\"}",
         R"(ok:{"bytesWritten":5,"totalSize":5})", "hello"},
        // offset 0 without truncate replaces the whole file
        {"0123456789abcdef", R"({"path":"F","dataB64":")" + b64("xy") + "\"}",
         R"(ok:{"bytesWritten":2,"totalSize":2})", "xy"},
        // offset 10 patches in place and keeps the rest
        {"0123456789abcdef", R"({"path":"F","offset":10,"dataB64":")" + b64("XY") + "\"}",
         R"(ok:{"bytesWritten":2,"totalSize":16})", "0123456789XYcdef"},
        {"0123456789abcdef",
         R"({"path":"F","offset":10,"truncate":true,"dataB64":")" + b64("XY") + "\"}",
         R"(ok:{"bytesWritten":2,"totalSize":12})", "0123456789XY"},
        {"abc", R"({"path":"F","offset":-1,"dataB64":")" + b64("def") + "\"}",
         R"(ok:{"bytesWritten":3,"totalSize":6})", "abcdef"},
        {"0123456789", R"({"path":"F","offset":5,"truncate":true,"dataB64":""})",
         R"(ok:{"bytesWritten":0,"totalSize":5})", "01234"},
        {"abc", R"({"path":"F","offset":-1,"truncate":true,"dataB64":"eA=="})",
         "err:write_file_b64: cannot combine offset=-1 (append) with truncate=true", "abc"},
        {"abc", R"({"path":"F","offset":-2,"dataB64":"eA=="})",
         "err:write_file_b64: offset must be >= -1", "abc"},
        // offsets the 32-bit getter cannot hold are refused, never moved to 2,147,483,647
        {"abc", R"({"path":"F","offset":2147483648,"dataB64":"eA=="})",
         "err:write_file_b64: malformed args.offset", "abc"},
        {"abc", R"({"path":"F","offset":99999999999999999999,"dataB64":"eA=="})",
         "err:write_file_b64: malformed args.offset", "abc"},
        {"abc", R"({"path":"F","offset":-2147483649,"dataB64":"eA=="})",
         "err:write_file_b64: malformed args.offset", "abc"},
        {"abc", R"({"path":"F","offset":2147483647,"truncate":false,"dataB64":""})",
         R"(ok:{"bytesWritten":0,"totalSize":3})", "abc"},
        {"abc", R"({"path":"F","dataB64":"!!!!"})", "err:write_file_b64: invalid base64", "abc"},
        {"abc", R"({"path":"F"})", "err:write_file_b64 requires args.dataB64", "abc"},
        {"abc", R"({"path":"F","dataB64":5})", "err:write_file_b64 requires args.dataB64", "abc"},
        {"abc", R"({"path":"","dataB64":""})", "err:write_file_b64 requires args.path", "abc"},
        {"abc", R"({"dataB64":""})", "err:write_file_b64 requires args.path", "abc"},
        {"abc", R"({"path":"F\u0000x","dataB64":""})", "err:write_file_b64: malformed args.path",
         "abc"},
        {"abc", R"({"path":"F\q","dataB64":""})", "err:write_file_b64: malformed args.path", "abc"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(f);
        if (c.before != "<none>") spit(f, c.before);
        size_t at = c.args.find("\"path\":\"F");
        if (at != std::string::npos) c.args.replace(at + 7, 2, "\"" + f);
        EXPECT_EQ(write_call(c.args), c.answer);
        EXPECT_EQ(slurp(f), c.after == "<none>" ? "" : c.after);
    }
    EXPECT_EQ(write_call(""), "err:write_file_b64 requires args.path");
    fs::remove(f);
    EXPECT_EQ(write_call(R"({"path":")" + f + R"(","dataB64":""})"),
              R"(ok:{"bytesWritten":0,"totalSize":0})");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileFunctions, ReadTable) {
    TempHome home;
    policy_load();
    spit(home / "ten.txt", "0123456789");
    std::string big(100000, 'z');
    spit(home / "big.bin", big);
    const std::string ten = home / "ten.txt";
    struct Case {
        std::string args;
        std::string answer;
    } cases[] = {
        {R"({"path":"T"})",
         R"(ok:{"bytesRead":10,"totalSize":10,"eof":true,"dataB64":")" + b64("0123456789") + "\"}"},
        {R"({"path":"T","offset":4,"length":3})",
         R"(ok:{"bytesRead":3,"totalSize":10,"eof":false,"dataB64":")" + b64("456") + "\"}"},
        {R"({"path":"T","offset":10})",
         R"(ok:{"bytesRead":0,"totalSize":10,"eof":true,"dataB64":""})"},
        {R"({"path":"T","offset":99})",
         R"(ok:{"bytesRead":0,"totalSize":10,"eof":true,"dataB64":""})"},
        {R"({"path":"T","offset":-1})", "err:read_file_b64: offset must be >= 0"},
        {R"({"path":"T","offset":2147483648})", "err:read_file_b64: malformed args.offset"},
        {R"({"path":"T","offset":2147483647})",
         R"(ok:{"bytesRead":0,"totalSize":10,"eof":true,"dataB64":""})"},
        {R"({"path":"T","length":4294967298})", "err:read_file_b64: malformed args.length"},
        {R"({"path":"T","length":-2147483649})", "err:read_file_b64: malformed args.length"},
        {R"({"path":"~/missing"})", "err:read_file_b64: not found"},
        {R"({"path":""})", "err:read_file_b64 requires args.path"},
        {R"({"path":7})", "err:read_file_b64 requires args.path"},
        {R"({"path":"~\\ten.txt","length":2})",
         R"(ok:{"bytesRead":2,"totalSize":10,"eof":false,"dataB64":")" + b64("01") + "\"}"},
        {R"({"path":"~/ten.txt","length":2})",
         R"(ok:{"bytesRead":2,"totalSize":10,"eof":false,"dataB64":")" + b64("01") + "\"}"},
        // a tilde followed by a letter is an ordinary name
        {R"({"path":"~ten.txt"})", "err:read_file_b64: not found"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.args);
        size_t at = c.args.find("\"T\"");
        if (at != std::string::npos) c.args.replace(at, 3, "\"" + ten + "\"");
        EXPECT_EQ(read_call(c.args), c.answer);
    }
    for (const char *length : {"0", "100000", "-5"}) {
        std::string got =
            read_call(R"({"path":")" + (home / "big.bin") + R"(","length":)" + length + "}");
        EXPECT_EQ(got.rfind(R"(ok:{"bytesRead":45000,"totalSize":100000,"eof":false,)", 0), 0u)
            << length;
    }
}

TEST(FileFunctions, NotRegularFiles) {
    TempHome home;
    policy_load();
    ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
    fs::create_directories(home / "dir");
    // Neither may block: no writer or reader is ever attached to the FIFO.
    EXPECT_EQ(read_call(R"({"path":")" + (home / "fifo") + "\"}"),
              "err:read_file_b64: not a regular file");
    EXPECT_EQ(read_call(R"({"path":")" + (home / "dir") + "\"}"),
              "err:read_file_b64: not a regular file");
    EXPECT_EQ(write_call(R"({"path":")" + (home / "fifo") + R"(","dataB64":"eA=="})"),
              "err:write_file_b64: open failed");
    EXPECT_EQ(write_call(R"({"path":")" + (home / "dir") + R"(","dataB64":"eA=="})"),
              "err:write_file_b64: open failed");
}

TEST(FileFunctions, PolicyConfinesBoth) {
    TempHome home;
    fs::create_directories(home / "w");
    fs::create_directories(home.config_dir());
    spit(home.config_dir() + "/policy.json", R"({"workspaces":["~/w"]})");
    spit(home / "secret.txt", "s");
    fs::create_symlink(home / "secret.txt", home / "w/link");
    policy_load();
    ASSERT_EQ(policy_get()->unusable, 0);

    EXPECT_EQ(write_call(R"({"path":"~/w/new.txt","dataB64":")" + b64("in") + "\"}"),
              R"(ok:{"bytesWritten":2,"totalSize":2})");
    EXPECT_EQ(slurp(home / "w/new.txt"), "in");
    const std::string denied = "device policy denies access to " + (home / "secret.txt") +
                               " \xE2\x80\x94 allow it on that machine with: quellmoth-bridge "
                               "policy add \"" +
                               (home / "secret.txt") + "\"";
    EXPECT_EQ(read_call(R"({"path":"~/secret.txt"})"), "err:" + denied);
    EXPECT_EQ(write_call(R"({"path":"~/secret.txt","dataB64":"eA=="})"), "err:" + denied);
    // A link inside the workspace that leads out of it is refused, and the target is kept.
    EXPECT_EQ(read_call(R"({"path":"~/w/link"})").rfind("err:device policy denies access to ", 0),
              0u);
    EXPECT_EQ(write_call(R"({"path":"~/w/link","dataB64":"eA=="})")
                  .rfind("err:device policy denies access to ", 0),
              0u);
    EXPECT_EQ(read_call(R"({"path":"~/w/../secret.txt"})").rfind("err:device policy denies", 0),
              0u);
    EXPECT_EQ(slurp(home / "secret.txt"), "s");
}

// The dispatcher's function-call path: the answer frames carry the request's ids.
TEST(FileFunctions, ThroughTheDispatcher) {
    TempHome home;
    policy_load();
    run_fixture run;
    const std::string ids = R"("requestId":"r1","agentId":"a1","edgeId":"e1")";
    run.dispatch(R"({"type":"FUNCTION_CALL_REQUEST_AGENT","payload":{)" + ids +
                 R"(,"functionName":"write_file_b64","args":{"path":"~/x.bin","dataB64":")" +
                 b64(std::string("\0\x01\xff", 3)) + "\"}}}");
    run.dispatch(R"({"type":"FUNCTION_CALL_REQUEST_AGENT","payload":{)" + ids +
                 R"(,"functionName":"read_file_b64","args":{"path":"~/x.bin"}}})");
    run.dispatch(R"({"type":"FUNCTION_CALL_REQUEST_AGENT","payload":{)" + ids +
                 R"(,"functionName":"read_file_b64"}})");
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_EQ(run.frames[0].type, "fc_result");
    EXPECT_EQ(run.frames[0].data, R"({"bytesWritten":3,"totalSize":3})");
    EXPECT_EQ(run.frames[1].type, "fc_result");
    EXPECT_EQ(run.frames[1].data, R"({"bytesRead":3,"totalSize":3,"eof":true,"dataB64":"AAH/"})");
    EXPECT_EQ(run.frames[1].request_id, "r1");
    EXPECT_EQ(run.frames[1].agent_id, "a1");
    EXPECT_EQ(run.frames[1].edge_id, "e1");
    EXPECT_EQ(run.frames[2].type, "fc_error");
    EXPECT_EQ(run.frames[2].message, "read_file_b64 requires args.path");
}

}  // namespace
