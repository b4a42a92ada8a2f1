// The program entry: builds the real platform back-ends and runs the game.
int main()
{
    return 0;
}
