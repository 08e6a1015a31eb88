// The floor the extraction is measured against: a program that starts and exits.
int main() {
    return 0;
}
