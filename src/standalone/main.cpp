#include "standalone/standalone_host.h"

int main(int argc, char** argv) {
    return orvella::run_standalone(argc, argv);
}
