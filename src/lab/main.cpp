// sumfall-lab: plays levels headless many times and reports how hard each one is.
#include <iostream>
#include <string>
#include <vector>

#include "lab/lab.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return sumfall::lab::lab_main(args, std::cout, std::cerr);
}
