// The target that builds the suites' shared precompiled header; it has nothing else to do.
int main() {
    return 0;
}
