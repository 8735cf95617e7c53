# expr/zorbe against digit count, one line per operator, both axes log
# scale; made by the bench target from bench.tcl's -data file.
#   gnuplot -e "data='expr_zorbe.dat'; out='expr_zorbe.svg'" expr_zorbe.gp
set terminal svg size 760,480 dynamic font "sans,12"
set output out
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
