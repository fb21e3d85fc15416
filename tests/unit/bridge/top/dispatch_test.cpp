#include "bridge/top/dispatch.h"
#include "bridge/wire/frames.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/base/base64.h"
#include "tests/unit/bridge/run_fixture.h"
#include "tests/unit/bridge/temp_tmpdir.h"

namespace {

std::string b64(const std::string &s) {
    std::vector<char> out(b64_encoded_cap(s.size()) + 1);
    size_t n = b64_encode((const uint8_t *)s.data(), s.size(), out.data(), out.size());
    return std::string(out.data(), n);
}

const char kUuid[] = "0f8e3c1a-2b4d-4e6f-8a9b-0c1d2e3f4a5b";

// One message in, the frames out, for messages that need no shell.
struct error_case {
    std::string name, msg;
    std::vector<std::string> frames;  // "type code sessionId blockId requestId"
};

std::string describe(const recorded_frame &f) {
    std::string d = f.type;
    for (const std::string *part : {&f.code, &f.session_id, &f.block_id, &f.request_id})
        d += " " + (part->empty() ? std::string("-") : *part);
    return d;
}

TEST(Dispatch, ErrorTable) {
    const std::string b65(65, 'b');
    const std::string sid = kUuid;
    const std::string big = b64(std::string(4097, 'x'));
    const std::vector<error_case> cases = {
        {"not JSON", "hello", {}},
        {"type not a string", "{\"type\":1,\"blockId\":\"a b\"}", {}},
        {"unknown type", "{\"type\":\"nope\"}", {}},
        {"unknown type, bad blockId",
         "{\"type\":\"nope\",\"blockId\":\"a b\"}",
         {"error INVALID_BLOCK_ID - - -"}},
        {"ping with a 65-character blockId",
         "{\"type\":\"ping\",\"blockId\":\"" + b65 + "\"}",
         {"error INVALID_BLOCK_ID - - -"}},
        {"empty blockId", "{\"type\":\"ping\",\"blockId\":\"\"}", {"error INVALID_BLOCK_ID - - -"}},
        {"ping", "{\"type\":\"ping\",\"requestId\":\"r 1\"}", {"pong - - - r 1"}},
        {"ping, escaped id", "{\"type\":\"ping\",\"requestId\":\"a\\\"b\"}", {"pong - - - a\"b"}},
        {"ping without id", "{\"type\":\"ping\"}", {"pong - - - -"}},
        {"run without blockId",
         "{\"type\":\"run\",\"cmdB64\":\"\"}",
         {"error MISSING_BLOCK_ID - - -"}},
        {"run without cmdB64",
         "{\"type\":\"run\",\"blockId\":\"b1\"}",
         {"error MISSING_CMD - b1 -"}},
        {"run with bad base64",
         "{\"type\":\"run\",\"blockId\":\"b1\",\"cmdB64\":\"!!!\"}",
         {"error INVALID_BASE64 - b1 -"}},
        {"run, sessionId not a UUID",
         "{\"type\":\"run\",\"blockId\":\"b1\",\"cmdB64\":\"\",\"sessionId\":\"" +
             std::string(35, 'a') + "g\"}",
         {"error INVALID_SESSION_ID - b1 -"}},
        {"run, unknown session",
         "{\"type\":\"run\",\"blockId\":\"b1\",\"cmdB64\":\"\",\"sessionId\":\"" + sid + "\"}",
         {"error SESSION_NOT_FOUND " + sid + " b1 -"}},
        {"run, cwd missing",
         run_msg("true", ",\"cwd\":\"/nonexistent/dir\""),
         {"error INVALID_CWD - blk-1 -"}},
        {"input without sessionId",
         "{\"type\":\"input\",\"data\":\"\"}",
         {"error MISSING_SESSION_ID - - -"}},
        {"input, request id",
         "{\"type\":\"input\",\"requestId\":\"q1\",\"data\":\"\"}",
         {"error MISSING_SESSION_ID - - q1"}},
        {"input, request id with '/' counts as none",
         "{\"type\":\"input\",\"requestId\":\"q/1\",\"sessionId\":\"" + sid + "\"}",
         {"error SESSION_NOT_FOUND " + sid + " - -"}},
        {"input, invalid session",
         "{\"type\":\"input\",\"requestId\":\"q1\",\"sessionId\":\"x\"}",
         {"error INVALID_SESSION_ID - - q1"}},
        {"detach without sessionId", "{\"type\":\"detach\"}", {"error MISSING_SESSION_ID - - -"}},
        {"detach, unknown",
         "{\"type\":\"detach\",\"requestId\":\"d\",\"sessionId\":\"" + sid + "\"}",
         {"error SESSION_NOT_FOUND " + sid + " - d"}},
        {"preview without payload",
         "{\"type\":\"preview:http_request\"}",
         {"error MISSING_PAYLOAD - - -"}},
        {"preview without request id", "{\"type\":\"preview:http_request\",\"payload\":{}}", {}},
        {"preview",
         "{\"type\":\"preview:http_request\",\"payload\":{\"requestId\":\"p1\"}}",
         {"preview_error - - - p1"}},
        {"function call without payload",
         "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\"}",
         {"error MISSING_PAYLOAD - - -"}},
        {"function call, empty request id",
         "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"\"}}",
         {"error MISSING_REQUEST_ID - - -"}},
        {"function call without name",
         "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f1\"}}",
         {"fc_error - - - f1"}},
    };
    for (const error_case &c : cases) {
        run_fixture fx;
        fx.dispatch(c.msg);
        std::vector<std::string> got;
        for (const auto &f : fx.frames) got.push_back(describe(f));
        EXPECT_EQ(got, c.frames) << c.name;
    }
}

TEST(Dispatch, FunctionCallAnswers) {
    run_fixture fx;
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f1\",\"agentId\":"
        "\"ag\",\"edgeId\":\"ed\",\"functionName\":\"scan_tools\"}}");
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f2\","
        "\"functionName\":\"" +
        std::string(300, 'n') + "\"}}");
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f3\","
        "\"functionName\":\"read_file_b64\",\"args\":{}}}");
    ASSERT_EQ(fx.frames.size(), 3u);
    // Nothing here probes tools: the refusal lists only what this device serves.
    EXPECT_EQ(fx.frames[0].message,
              "Unknown function: scan_tools. Available: write_file_b64, read_file_b64");
    EXPECT_EQ(fx.frames[0].agent_id, "ag");
    EXPECT_EQ(fx.frames[0].edge_id, "ed");
    EXPECT_EQ(fx.frames[1].message.size(), 159u) << "the answer is cut to 159 bytes";
    EXPECT_EQ(fx.frames[2].type, "fc_error") << "read_file_b64 without a path is refused";
    EXPECT_EQ(fx.frames[2].request_id, "f3");
}

// What a component behind the run engine's hooks was handed.
std::vector<std::string> g_handed;

void record_call(const char *what, const char *args, size_t args_len, const char *rid,
                 size_t rid_len, const char *aid, size_t aid_len, const char *eid, size_t eid_len) {
    g_handed.push_back(std::string(what) + " " + (args ? std::string(args, args_len) : "-") + " " +
                       std::string(rid, rid_len) + " " + std::string(aid, aid_len) + " " +
                       std::string(eid, eid_len));
}

TEST(Dispatch, EachMessageAndFunctionReachesItsComponent) {
    run_fixture fx;
    g_handed.clear();
    fx.disp.hooks.scan_tools = [](void *, const char *args, size_t args_len, const char *rid,
                                  size_t rid_len, const char *aid, size_t aid_len, const char *eid,
                                  size_t eid_len) {
        record_call("scan_tools", args, args_len, rid, rid_len, aid, aid_len, eid, eid_len);
    };
    fx.disp.hooks.register_port = [](void *, const char *args, size_t args_len, const char *rid,
                                     size_t rid_len, const char *aid, size_t aid_len,
                                     const char *eid, size_t eid_len) {
        record_call("register_port", args, args_len, rid, rid_len, aid, aid_len, eid, eid_len);
    };
    fx.disp.hooks.cloud_ssh = [](void *, int offer, const char *text, size_t len) {
        g_handed.push_back(std::string(offer ? "offer " : "config ") + std::string(text, len));
    };
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f1\",\"agentId\":"
        "\"ag\",\"edgeId\":\"ed\",\"functionName\":\"scan_tools\",\"args\":{\"entries\":[]}}}");
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f2\","
        "\"functionName\":\"preview_register_port\"}}");
    fx.dispatch("{\"type\":\"cloud_ssh_offer\"}");
    fx.dispatch("{\"type\":\"cloud_ssh_config\",\"x\":1}");
    fx.dispatch("{\"type\":\"cloud_ssh\"}");  // no such message: ignored
    fx.dispatch(
        "{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"f3\","
        "\"functionName\":\"format_disk\"}}");
    EXPECT_EQ(g_handed, (std::vector<std::string>{
                            "scan_tools {\"entries\":[]} f1 ag ed",
                            "register_port - f2  ",
                            "offer {\"type\":\"cloud_ssh_offer\"}",
                            "config {\"type\":\"cloud_ssh_config\",\"x\":1}",
                        }));
    ASSERT_EQ(fx.frames.size(), 1u) << "the components answer, not the dispatcher";
    EXPECT_EQ(fx.frames[0].message,
              "Unknown function: format_disk. Available: scan_tools, write_file_b64, "
              "read_file_b64, preview_register_port");
}

TEST(Dispatch, EveryIdClassHasItsError) {
    struct Case {
        const char *key, *code;
        std::string bad;
    } cases[] = {
        {"todoId", "INVALID_TODO_ID", "a b"},
        {"agentSettingsId", "INVALID_AGENT_ID", std::string(65, 'a')},
        {"modelId", "INVALID_MODEL_ID", std::string(129, 'm')},
        {"frontendId", "INVALID_FRONTEND_ID", "a:b"},
        {"frontendKind", "INVALID_FRONTEND_KIND", "k;ls"},
        {"groupTag", "INVALID_GROUP_ID", "g$"},
        {"projectId", "INVALID_PROJECT_ID", "p/q"},
        {"chatMessageId", "INVALID_MESSAGE_ID", "m m"},
        {"chatBlockId", "INVALID_CHAT_BLOCK_ID", "`x`"},
    };
    for (const Case &c : cases) {
        run_fixture fx(1);
        // Valid ids before the bad one: ':' and '/' are fine in a model id.
        const std::string key = c.key;
        std::string good;
        if (key != "todoId") good += ",\"todoId\":\"\"";
        if (key != "modelId") good += ",\"modelId\":\"a:b/c\"";
        fx.dispatch(run_msg("true", good + ",\"" + key + "\":\"" + c.bad + "\""));
        ASSERT_EQ(fx.frames.size(), 1u) << c.key;
        EXPECT_EQ(describe(fx.frames[0]), std::string("error ") + c.code + " - blk-1 -")
            << fx.frames[0].message;
        EXPECT_EQ(fx.ctx.sessions[0].in_use, 0) << c.key << ": the shell made for the run is gone";
        EXPECT_EQ(fx.ctx.sessions[0].pty.pid, 0);
    }
}

TEST(Dispatch, RunGivesRunStartedOutputAndStepDone) {
    run_fixture fx;
    fx.dispatch(run_msg("printf 'hi\\n'; exit 3", ",\"todoId\":\"todo.1\""));
    ASSERT_TRUE(fx.tick_until("step_done"));
    EXPECT_EQ(fx.types(), (std::vector<std::string>{"run_started", "output", "step_done"}));
    EXPECT_EQ(fx.output(), "hi\r\n");
    const recorded_frame *done = fx.find("step_done");
    EXPECT_EQ(done->exit_code, 3);
    EXPECT_TRUE(done->has_exit_code);
    EXPECT_EQ(done->block_id, "blk-1");
    EXPECT_TRUE(fx.find("run_started")->created);
    EXPECT_EQ(session_count_in_use(&fx.ctx), 0) << "one-shot: the session is gone";
    EXPECT_EQ(fx.find("exit"), nullptr);
}

// Commands the shell cannot parse, or that hold nothing to run, end like any other: the
// markers still print and the shell's own status and error text come back. Each through the
// script file and typed (a temporary folder the typed line cannot quote), in bash and in sh.
TEST(Dispatch, CommandsThatDoNotParseStillEndWithTheShellsStatus) {
    struct parse_case {
        const char *name, *cmd;
        int code;
        const char *error;  // a piece of the output, lower-cased; "" for none expected
    };
    const parse_case cases[] = {
        {"empty", "", 0, ""},
        {"only a comment", "# nothing", 0, ""},
        {"unterminated quote", "echo \"unterminated", 2, "unterminated|unexpected eof"},
        {"stray parenthesis", "echo hi )", 2, "syntax error"},
        {"stray fi", "fi", 2, "syntax error"},
        {"unterminated here-document", "cat <<EOF\nabc", 0, "abc"},
        {"exit in the command", "exit 3", 3, ""},
    };
    for (const char *shell : {"/bin/bash", "/bin/sh"}) {
        for (const char *suffix : {"", "-it's"}) {
            TempTmpdir tmp(suffix);
            setenv("BRIDGE_SHELL", shell, 1);
            run_fixture fx;
            for (const parse_case &c : cases) {
                SCOPED_TRACE(std::string(shell) + (*suffix ? " typed: " : " script: ") + c.name);
                fx.frames.clear();
                fx.dispatch(run_msg(c.cmd));
                ASSERT_TRUE(fx.tick_until("step_done", 15000)) << fx.output();
                EXPECT_EQ(fx.find("step_done")->exit_code, c.code);
                std::string out = fx.output();
                for (char &ch : out) ch = (char)tolower((unsigned char)ch);
                bool found = !*c.error;
                std::string alternatives = c.error;
                for (size_t at = 0; !found && at <= alternatives.size();) {
                    size_t bar = alternatives.find('|', at);
                    if (bar == std::string::npos) bar = alternatives.size();
                    found = out.find(alternatives.substr(at, bar - at)) != std::string::npos;
                    at = bar + 1;
                }
                EXPECT_TRUE(found) << out;
                EXPECT_EQ(out.find("__bridge_"), std::string::npos) << out;
            }
            unsetenv("BRIDGE_SHELL");
        }
    }
}

TEST(Dispatch, RunExportsAndTheTokenIsQuotedAndMasked) {
    run_fixture fx;
    // A token that would run a command if the wrapper did not quote it.
    fx.dispatch("{\"type\":\"subagent_token\",\"token\":\"tok$(echo PWNED)'x\"}");
    EXPECT_STREQ(fx.token, "tok$(echo PWNED)'x");
    fx.dispatch(
        run_msg("printf '[%s][%s][%s][%s]\\n' \"$QUELLMOTH_API_TOKEN\" \"$QUELLMOTH_TODO_ID\" "
                "\"$AGENT_BROWSER_SESSION\" \"${QUELLMOTH_FRONTEND_ID-unset}\"",
                ",\"todoId\":\"t1\""));
    ASSERT_TRUE(fx.tick_until("step_done"));
    EXPECT_EQ(fx.output(), "[tok$**************][t1][t1][unset]\r\n");
    // An 80-byte token empties the stored one.
    fx.dispatch("{\"type\":\"subagent_token\",\"token\":\"" + std::string(80, 't') + "\"}");
    EXPECT_STREQ(fx.token, "");
}

TEST(Dispatch, InputSizesAndDeadlines) {
    run_fixture fx;
    fx.dispatch(run_msg("read a; read b; echo \"got ${#a} $b\"", ",\"timeoutMs\":300"));
    ASSERT_TRUE(fx.tick_until("step_awaiting_input"));
    EXPECT_EQ(fx.find("step_awaiting_input")->reason, "timeout");
    const std::string sid = fx.find("run_started")->session_id;
    fx.frames.clear();
    // 4,096 bytes are written; 4,097 are refused.
    fx.dispatch("{\"type\":\"input\",\"requestId\":\"i1\",\"sessionId\":\"" + sid +
                "\",\"data\":\"" + b64(std::string(4097, 'y')) + "\"}");
    fx.dispatch("{\"type\":\"input\",\"requestId\":\"i2\",\"sessionId\":\"" + sid +
                "\",\"data\":\"" + b64(std::string(4000, 'x') + "\n") + "\"}");
    fx.dispatch("{\"type\":\"input\",\"sessionId\":\"" + sid + "\",\"data\":\"%%\"}");
    fx.dispatch("{\"type\":\"input\",\"requestId\":\"i3\",\"sessionId\":\"" + sid +
                "\",\"data\":\"" + b64(std::string(4095, 'z') + "\n") + "\"}");
    ASSERT_GE(fx.frames.size(), 4u);
    EXPECT_EQ(describe(fx.frames[0]), "error INPUT_TOO_LARGE " + sid + " - i1");
    EXPECT_EQ(describe(fx.frames[1]), "ack - - - i2");
    EXPECT_EQ(describe(fx.frames[2]), "error INVALID_BASE64 " + sid + " - -");
    EXPECT_EQ(describe(fx.frames[3]), "ack - - - i3");
    ASSERT_TRUE(fx.tick_until("step_done"));
    // The terminal's line discipline keeps at most 4,095 characters of one line.
    EXPECT_NE(fx.output().find("got 4000 zzzz"), std::string::npos) << fx.output();
}

// Input typed to a waiting command never comes back as an echo, whether or not the shell was
// given the first line's stty: it is left out only for shells that run no startup file, and a
// startup file that turns echo on gets it. A stty on PATH notes each call and runs the real one.
TEST(Dispatch, TypedInputIsNotEchoedWithOrWithoutTheFirstLinesStty) {
    TempTmpdir tmp;
    const std::string bin = tmp / "bin", log = tmp / "stty.log", rc = tmp / "rc";
    std::filesystem::create_directory(bin);
    {
        std::FILE *f = std::fopen((bin + "/stty").c_str(), "w");
        std::fprintf(f, "#!/bin/sh\necho \"$*\" >>'%s'\nexec /usr/bin/stty \"$@\"\n", log.c_str());
        std::fclose(f);
        f = std::fopen(rc.c_str(), "w");
        std::fputs("stty echo\n", f);
        std::fclose(f);
    }
    chmod((bin + "/stty").c_str(), 0755);
    ASSERT_EQ(symlink("/bin/dash", (bin + "/ksh").c_str()), 0);
    const std::string path = getenv("PATH");
    // Put back however the test ends: a shell left in BRIDGE_SHELL is gone with the folder.
    struct restore {
        std::string path;
        ~restore() {
            unsetenv("ENV");
            unsetenv("BRIDGE_SHELL");
            setenv("PATH", path.c_str(), 1);
        }
    } restore_env{path};
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    struct echo_case {
        std::string name, shell, env;  // env: the ENV file, "" for none
        bool stty;                     // whether the first line runs stty
    };
    const echo_case cases[] = {
        {"bash, no startup file", "/bin/bash", "", false},
        {"sh without ENV", "/bin/sh", "", false},
        {"sh whose ENV turns echo on", "/bin/sh", rc, true},
        {"a shell of another name", bin + "/ksh", "", true},
    };
    for (const echo_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log);
        setenv("BRIDGE_SHELL", c.shell.c_str(), 1);
        if (c.env.empty()) {
            unsetenv("ENV");
        } else {
            setenv("ENV", c.env.c_str(), 1);
        }
        run_fixture fx;
        fx.dispatch(run_msg("read a; echo \"got $a\"", ",\"timeoutMs\":300"));
        ASSERT_TRUE(fx.tick_until("step_awaiting_input")) << fx.output();
        const std::string sid = fx.find("run_started")->session_id;
        fx.dispatch("{\"type\":\"input\",\"sessionId\":\"" + sid + "\",\"data\":\"" +
                    b64("typed-secret\n") + "\"}");
        ASSERT_TRUE(fx.tick_until("step_done")) << fx.output();
        const std::string out = fx.output();
        EXPECT_NE(out.find("got typed-secret"), std::string::npos) << out;
        EXPECT_EQ(out.find("typed-secret"), out.find("got typed-secret") + 4) << out;
        std::string calls;
        if (std::FILE *f = std::fopen(log.c_str(), "r")) {
            char line[64];
            while (std::fgets(line, sizeof line, f)) calls += line;
            std::fclose(f);
        }
        EXPECT_EQ(calls.find("-echo") != std::string::npos, c.stty) << calls;
    }
}

TEST(Dispatch, NoInputTimesOutWithoutExit) {
    run_fixture fx;
    fx.dispatch(run_msg("echo start; sleep 30", ",\"timeoutMs\":300,\"noInput\":true"));
    ASSERT_TRUE(fx.tick_until("step_done"));
    const recorded_frame *done = fx.find("step_done");
    EXPECT_FALSE(done->has_exit_code);
    EXPECT_TRUE(done->timed_out);
    EXPECT_EQ(fx.output(), "start\r\n");
    EXPECT_EQ(session_count_in_use(&fx.ctx), 0);
    EXPECT_EQ(fx.find("exit"), nullptr);
}

TEST(Dispatch, DetachTwiceParksOnce) {
    run_fixture fx;
    fx.dispatch(run_msg("sleep 30"));
    const std::string sid = fx.find("run_started")->session_id;
    const std::string detach =
        "{\"type\":\"detach\",\"requestId\":\"d1\",\"sessionId\":\"" + sid + "\"}";
    fx.dispatch(detach);
    fx.dispatch(detach);
    EXPECT_EQ(fx.types(),
              (std::vector<std::string>{"run_started", "step_awaiting_input", "ack", "ack"}));
    EXPECT_EQ(fx.find("step_awaiting_input")->reason, "detach");
    // The session is busy: a named run is refused.
    fx.frames.clear();
    fx.dispatch("{\"type\":\"run\",\"blockId\":\"b2\",\"cmdB64\":\"\",\"sessionId\":\"" + sid +
                "\"}");
    EXPECT_EQ(describe(fx.frames.at(0)), "error SESSION_BUSY " + sid + " b2 -");
}

TEST(Dispatch, ShellKilledFromOutsideGivesStepDoneThenExit) {
    run_fixture fx;
    fx.dispatch(run_msg("echo before; sleep 30"));
    ASSERT_TRUE(fx.tick_until("output"));
    session *s = &fx.ctx.sessions[0];
    ASSERT_EQ(s->in_use, 1);
    kill(s->pty.pid, SIGKILL);
    ASSERT_TRUE(fx.tick_until("exit"));
    EXPECT_EQ(fx.types(), (std::vector<std::string>{"run_started", "output", "step_done", "exit"}));
    EXPECT_EQ(fx.output(), "before\r\n");
    EXPECT_EQ(fx.find("step_done")->exit_code, -9);
    EXPECT_EQ(fx.find("exit")->exit_code, -9);
    EXPECT_EQ(s->in_use, 0);
}

TEST(Dispatch, FullTableAndEviction) {
    run_fixture fx(1);
    fx.dispatch(run_msg("sleep 30"));
    fx.frames.clear();
    fx.dispatch(run_msg("true"));
    EXPECT_EQ(describe(fx.frames.at(0)), "error MAX_SESSIONS - blk-1 -");
    EXPECT_EQ(fx.frames[0].message, "all 1 sessions busy");
    // An idle session (its step over, its shell kept) is evicted for a new run: an exit
    // frame with -9 for it, then the new run.
    session *s = &fx.ctx.sessions[0];
    const std::string old_id = s->id;
    s->one_shot = 0;
    session_end_step(&fx.ctx, s);
    ASSERT_EQ(s->in_use, 1);
    const pid_t old_pid = s->pty.pid;
    fx.frames.clear();
    fx.dispatch(run_msg("true"));
    ASSERT_GE(fx.frames.size(), 2u);
    EXPECT_EQ(fx.frames[0].type, "exit");
    EXPECT_EQ(fx.frames[0].session_id, old_id);
    EXPECT_EQ(fx.frames[0].exit_code, -9);
    EXPECT_EQ(fx.frames[1].type, "run_started");
    EXPECT_NE(fx.frames[1].session_id, old_id);
    EXPECT_TRUE(fx.tick_until("step_done"));
    EXPECT_TRUE(fx.tick_until_gone(old_pid)) << "the evicted shell is torn down by the ticks";
}

}  // namespace

namespace {

TEST(Dispatch, TypedInputIsRecognisedForTheWireLog) {
    const std::string input = "{\"type\":\"input\",\"sessionId\":\"s\",\"data\":\"cGFzcw==\"}";
    const std::string run = "{\"type\":\"run\",\"blockId\":\"b\",\"cmdB64\":\"\"}";
    EXPECT_EQ(message_holds_typed_input(input.data(), input.size()), 1);
    EXPECT_EQ(message_holds_typed_input(run.data(), run.size()), 0);
    EXPECT_EQ(message_holds_typed_input("input", 5), 0);
}

}  // namespace

// A present request id is answered with the function-call error whatever its length; only an
// empty or absent one is MISSING_REQUEST_ID.
TEST(Dispatch, FunctionCallRequestIdsOfAnyLength) {
    for (size_t len : {1u, 255u, 256u, 1000u, 60000u}) {
        SCOPED_TRACE(len);
        const std::string rid(len, 'r');
        run_fixture fx;
        fx.dispatch("{\"type\":\"FUNCTION_CALL_REQUEST_AGENT\",\"payload\":{\"requestId\":\"" +
                    rid + "\",\"functionName\":\"nope\"}}");
        ASSERT_EQ(fx.frames.size(), 1u);
        EXPECT_EQ(fx.frames[0].type, "fc_error");
        EXPECT_EQ(fx.frames[0].request_id, rid);
    }
}
