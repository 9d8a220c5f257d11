// A program whose main thread ends while another of its threads runs on, as some programs do:
// it waits for a byte on the descriptor named by its argument, then ends its main thread; the
// other thread ends the program after 30 s.

#include <pthread.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    char c = 0;
    if (argc < 2 || read(std::atoi(argv[1]), &c, 1) != 1) return 1;
    pthread_t worker;
    if (pthread_create(&worker, nullptr, [](void*) -> void* {
            sleep(30);
            _exit(0);
        }, nullptr) != 0)
        return 1;
    pthread_exit(nullptr);
}
