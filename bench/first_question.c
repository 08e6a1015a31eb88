/* The floor that picbatch's start-up is measured against: a C program that writes the first
   question's words on its terminal and ends, which is what starting any program there costs. */
#include <string.h>
#include <unistd.h>

int main(void) {
    static const char question[] = "Are you (E)xtracting or (I)nserting? ";
    return write(STDOUT_FILENO, question, strlen(question)) < 0;
}
