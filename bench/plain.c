/* The same dialogue written the obvious way, with the C library's scanf and
 * printf and a flush after every prompt: the comparison point of the
 * benchmarks, never part of the program. */
#include <stdio.h>

struct joga {
  float idade, golos, peso, altura, pres, pen, factor;
  char nome[40];
};

/* x indexes the last filled entry in both arrays, so entries 0 to x are valid and the count is x +
   1. */
static struct joga pessoa[24];
static float media[24], maior;

/* Asks until a value of zero or more is read; 0 at end of input. */
static int ask(const char *prompt, float *value) {
  /* A negative number is asked for again, while text that is no number makes scanf return 0 and
     ends the asking just as end of input does. A NaN is not below zero, so it is accepted. */
  do {
    printf("%s", prompt);
    fflush(stdout);
    if (scanf("%f", value) != 1) return 0;
  } while (*value < 0);
  return 1;
}

int main(void) {
  short x = -1, j, cont = 1, i;
  printf("Vamos fazer a avalia\207\306o dos jogadores de hockey:\n");
  do {
    struct joga *p = &pessoa[++x];
    j = x + 1;
    printf("Digite o nome do %i\247 jogador: ", j);
    fflush(stdout);
    /* The limit of 39 leaves the last byte of nome for the terminator. The rest of a longer word
       stays in the input for the next scanf. */
    if (scanf("%39s", p->nome) != 1) return 1;
    if (!ask("Digite a idade do jogador:", &p->idade) ||
        !ask("Digite a altura(cm):", &p->altura) ||
        !ask("Digite peso(kg):", &p->peso) ||
        !ask("Digite os golos do ultimo campeonato :", &p->golos) ||
        !ask("Digite o numero de presen\207as no ultimo campeonato:",
             &p->pres) ||
        !ask("Digite as penalidades em minutos:", &p->pen))
      return 1;
    printf("Digite o factor confedera\207ao:");
    fflush(stdout);
    if (scanf("%f", &p->factor) != 1) return 1;
    printf("Se quiseres continuar prima 0 (zero)  se n\306o prima qualquer "
           "outro caracter: ");
    fflush(stdout);
    int answer;
    /* A failed read counts as 1, so it ends the loop like any nonzero answer. */
    cont = scanf("%i", &answer) == 1 ? (short)answer : 1;
    /* With golos 10, pres 20, pen 8, altura 180, peso 70, idade 25 and factor 2: 30 + 2 + 50 - 25
       = 57, times 2 is 114. The sum stays in long double, and only the result is rounded to float. */
    long double s = (long double)p->golos + p->pres;
    s = s + p->pen / 4.0L;
    long double t = (long double)p->altura + p->peso;
    s = s + t / 5.0L;
    s = s - p->idade;
    media[x] = (float)(s * p->factor);
    /* Index 23 is the last of the 24 entries. Setting cont overrides the answer just read, or ++x
       would run past the arrays. */
    if (x == 23) {
      printf("J\240 atingiu o m\240ximo de jogadores(24) do programa.");
      cont = 1;
    }
  } while (cont == 0);
  maior = media[0];
  for (i = 0; i <= x; i++)
    if (!(media[i] < maior)) maior = media[i];
  for (i = 0; i <= x; i++)
    if (media[i] == maior)
      printf("A maior m\202dia \202 do %s com %6.2f pontos.\n Tem%3.0f anos, "
             "pesa%3.0f kilos, seu factor de confedera\207\306o \202 %5.2f e "
             "no \243ltimo campeonato fez%3.0f golos e%3.0f penalidades, "
             "com%3.0f presen\207as.",
             pessoa[i].nome, media[i], pessoa[i].idade, pessoa[i].peso,
             pessoa[i].factor, pessoa[i].golos, pessoa[i].pen, pessoa[i].pres);
  return 0;
}
