# expr/zorbe against digit count, one line per operator, both axes log
# scale; made by the bench target from bench.tcl's -data file.
#   gnuplot -c expr_zorbe.gp expr_zorbe.dat expr_zorbe.svg
data = ARG1
set terminal svg size 760,480 dynamic font "sans,12"
set output ARG2
set logscale xy
set xrange [0.8:1300]
set xlabel "digits of each operand (of the dividend for /; divisor half as long)"
set ylabel "expr time / zorbe time"
set grid
set key left top
set arrow from 0.8,1 to 1300,1 nohead dashtype 2 linecolor rgb "gray40"
set label "equal speed" at 1.1,1.25 textcolor rgb "gray40"
ops = "+ - < == * /"
plot for [op in ops] data using 2:(strcol(1) eq op ? $3 : NaN) \
     with linespoints linewidth 2 pointsize 0.8 title op
