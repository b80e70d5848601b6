// dotgold: walk the smiling face over the field with the arrow keys, collect the three dots and
// the gold. Enter lists where the dots are; Escape ends the game.
#include <conio.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "console/console.h"
#include "console_host/windows_api/command_interpreter.h"

// The console is in place before main runs: off Windows, our host in platform/ starts from a
// static object, and ends the program there when the terminal cannot show the game.

// The second code of each arrow key, as _getch gives it after the 224 prefix.
const char upArrow = 'H';
const char downArrow = 'P';
const char leftArrow = 'K';
const char rightArrow = 'M';
const char enterButton = 13;
const int player = 1;

struct Dot {
    int x;
    int y;
    bool active;
};

int areaNumber = 1;

void drawField(int area) {
    if (area == 1)
        printf("1");
    else if (area == 2)
        printf("2");
    else
        printf("ERROR: Invalid level # load.\n");
}

int main(int, char*[]) {
    signed char lastKey = 0;
    int playerX = 5;
    int playerY = 10;
    int score = 0;
    int celebrationCount = 0;

    Dot dots[3];
    struct {
        int x;
        int y;
    } gold;
    struct {
        bool haveGold;
        int numberOfDots;
    } items;

    srand((unsigned)time(NULL));
    items.haveGold = false;
    items.numberOfDots = 0;

    for (int i = 0; i < 3; ++i) {
        dots[i].x = rand() % 60 + 1;
        dots[i].y = rand() % 20 + 1;
        dots[i].active = true;
    }
    gold.x = rand() % 60 + 1;
    gold.y = rand() % 20 + 1;

    runCommand("cls");
    textcolor(7);
    drawField(areaNumber);
    for (int i = 0; i < 3; ++i) {
        gotoxy(dots[i].x, dots[i].y);
        printf("*");
    }
    gotoxy(gold.x, gold.y);
    textcolor(14);
    printf("=");
    textcolor(7);

    // A key pressed during the set-up stays waiting: it is the first key the loop reads.
    lastKey = (signed char)_kbhit();

    while (lastKey != 27) {
        gotoxy(50, 1);
        printf("Score: %d\n", score);
        gotoxy(1, 1);
        printf("items.numberOfDots = %d\n", items.numberOfDots);
        gotoxy(1, 2);
        printf("Have gold == %d\n", items.haveGold ? 1 : 0);

        // Hold the player in the field; a move past the edge is undone here.
        if (playerX <= 0)
            playerX = 1;
        else if (playerX > 60)
            playerX = 60;
        if (playerY <= 0)
            playerY = 1;
        else if (playerY > 20)
            playerY = 20;

        gotoxy(playerX, playerY);
        printf("%c\n", player);

        lastKey = (signed char)_getch();

        if (lastKey == leftArrow) {
            playerX--;
            gotoxy(playerX + 1, playerY);
            printf(" ");
        } else if (lastKey == rightArrow) {
            playerX++;
            gotoxy(playerX - 1, playerY);
            printf(" ");
        } else if (lastKey == upArrow) {
            playerY--;
            gotoxy(playerX, playerY + 1);
            printf(" ");
        } else if (lastKey == downArrow) {
            playerY++;
            gotoxy(playerX, playerY - 1);
            printf(" ");
        } else if (lastKey == enterButton) {
            runCommand("cls");
            printf("\n\n\n");
            for (int i = 0; i < 3; ++i) {
                printf("dot %d Xpos: %d\n", i + 1, dots[i].x);
                printf("dot %d Ypos: %d\n", i + 1, dots[i].y);
            }
        } else {
            // An arrow's prefix, Escape and every other key: nothing more this pass.
            continue;
        }

        // At most one dot a pass: the first active one on the player's cell.
        for (int i = 0; i < 3; ++i) {
            if (dots[i].x == playerX && dots[i].y == playerY && dots[i].active) {
                items.numberOfDots++;
                dots[i].active = false;
                score += 100;
                break;
            }
        }

        if (playerX == gold.x && playerY == gold.y && !items.haveGold) {
            items.haveGold = true;
            score += 500;
            gotoxy(1, 1);
            while (celebrationCount <= 3199) {
                for (int colour = 0; colour < 16; ++colour) {
                    textcolor(colour);
                    printf("%c", 178);
                    celebrationCount++;
                }
            }
            printf("Congrats, Press any key\n");
            _getch();
            runCommand("cls");
        }
    }
    return 0;
}
