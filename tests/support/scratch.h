// Scratch space for tests: a temporary folder removed afterwards, environment variables set
// for one scope and put back, and a temporary home directory of the programs.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zk-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Sets (or with nullptr unsets) an environment variable for one scope.
class EnvOverride {
  public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvOverride() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A temporary folder that ZK_HOME names while the object lives, with more variables set or
// unset for as long (each name once); afterwards all are as they were and the folder is gone.
class TempHome {
  public:
    TempHome() = default;
    explicit TempHome(std::initializer_list<const char*> unset) {
        for (const char* name : unset) set_env(name, nullptr);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // With nullptr, unsets the variable.
    void set_env(const char* name, const char* value) { overrides_.emplace_back(name, value); }

    std::string operator/(const std::string& name) const { return dir_ / name; }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    EnvOverride home_{"ZK_HOME", dir_.path().c_str()};
    std::deque<EnvOverride> overrides_;
};
