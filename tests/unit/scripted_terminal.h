// A terminal of script for the host's own logic (terminal_port.h): what comes from it and when,
// on a clock of its own that each wait moves on, and what the start finds; what the host wrote
// to it, and a log of what the host asked of it.
#ifndef DOTGOLD_TEST_SCRIPTED_TERMINAL_H
#define DOTGOLD_TEST_SCRIPTED_TERMINAL_H

#include <stdio.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "terminal/terminal_port.h"

class ScriptedTerminal final : public console_host::TerminalPort {
public:
    using InputWait = console_host::InputWait;

    // What comes from the terminal at atMs: bytes (Input), or a wait's end without any.
    struct Arrival {
        long long atMs;
        InputWait outcome;
        std::string bytes;
    };

    explicit ScriptedTerminal(std::vector<Arrival> script = {}) : script_(std::move(script)) {}

    // What the start finds.
    bool outputTerminal = true;
    bool utf8 = true;
    bool answersWithKeys = true;
    console_host::StartFailure refusal = {nullptr, 0};  // start refuses when what is set
    console_host::TerminalSize terminalSize = {80, 25};
    bool takesOutput = true;

    std::string sent;
    // "start", "size", "write N", "wait T", "route", "restore", "hand back BYTES", "pass T"; the
    // files read are not logged.
    std::vector<std::string> log;
    // Where printed text goes once routed.
    void (*routed)(const char*, size_t) = nullptr;
    // Standard output that is not a terminal: how much of each offer it takes, in turn, the last
    // again and again (-1: none ever again), and what it took.
    std::vector<long> takes = {1 << 30};
    std::string passed;

    bool outputIsTerminal() override { return outputTerminal; }
    bool localeIsUtf8() override { return utf8; }
    bool readFile(const char*, unsigned char*, size_t, size_t*) override { return false; }
    const char* programName() override { return "dotgold"; }
    bool start(const char*, console_host::StartFailure* failure) override {
        log.push_back("start");
        if (!refusal.what) return true;
        *failure = refusal;
        return false;
    }
    bool outputAnswersWithKeys() override { return answersWithKeys; }
    void routePrintedText(void (*write)(const char*, size_t)) override {
        log.push_back("route");
        routed = write;
    }
    console_host::TerminalSize size() override {
        log.push_back("size");
        return terminalSize;
    }
    bool write(const char* bytes, size_t count) override {
        log.push_back("write " + std::to_string(count));
        if (takesOutput) sent.append(bytes, count);
        return takesOutput;
    }
    // A wait for ever with nothing left to come would never end: the script is wrong.
    InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) override {
        log.push_back("wait " + std::to_string(timeoutMs));
        *count = 0;
        if (next_ == script_.size() && timeoutMs < 0) throw std::logic_error("a wait for ever");
        if (next_ == script_.size() || (timeoutMs >= 0 && script_[next_].atMs > now_ + timeoutMs)) {
            now_ += timeoutMs;
            return InputWait::Timeout;
        }
        Arrival& a = script_[next_];
        now_ = std::max(now_, a.atMs);
        if (a.outcome != InputWait::Input) {
            if (a.outcome != InputWait::Closed) ++next_;
            return a.outcome;
        }
        *count = std::min(capacity, a.bytes.size());
        std::copy(a.bytes.begin(), a.bytes.begin() + (long)*count, bytes);
        a.bytes.erase(0, *count);
        if (a.bytes.empty()) ++next_;
        return InputWait::Input;
    }
    long long nowMs() override { return now_; }
    // Said on standard error too, for a test of a process that ends.
    void restore() override {
        log.push_back("restore");
        for (const std::string& entry : log) fprintf(stderr, "%s; ", entry.c_str());
    }

    void setHandBack(const char* handBack) override {
        log.push_back("hand back " + std::string(handBack));
    }
    long passOn(const char* bytes, size_t count, int timeoutMs) override {
        log.push_back("pass " + std::to_string(timeoutMs));
        long take = std::min((long)count, takes[std::min(passes_++, takes.size() - 1)]);
        if (take > 0) passed.append(bytes, (size_t)take);
        return take;
    }

    // One more to come, after the rest.
    void add(Arrival a) { script_.push_back(std::move(a)); }

    // The bytes that have not come by now, as they come later.
    std::string rest() const {
        std::string bytes;
        for (size_t i = next_; i < script_.size(); ++i) bytes += script_[i].bytes;
        return bytes;
    }

private:
    std::vector<Arrival> script_;
    size_t next_ = 0;
    size_t passes_ = 0;
    long long now_ = 0;
};

#endif
