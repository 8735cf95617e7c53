# core/GMP against divisor length for a 1023-digit dividend, one line per
# kernel table, with each table's goal; made by the bench target from
# core_vs_gmp's -data file (columns: digits, AVX2, portable; "?" where a
# table is not in the build).
#   gnuplot -c div_sweep.gp div_sweep.dat div_sweep.svg
data = ARG1
set terminal svg size 760,480 dynamic font "sans,12"
set output ARG2
set datafile missing "?"
set logscale x
set xrange [1.8:1150]
set xtics ("2" 2, "4" 4, "8" 8, "16" 16, "32" 32, "64" 64, "128" 128, "256" 256, "512" 512, "1023" 1023)
set yrange [0:3.4<*]
set xlabel "digits of the divisor (the dividend has 1023)"
set ylabel "core time / GMP time (string in, string out)"
set grid
set key left top
avx2 = 1.0
portable = 2.6
set arrow from 1.8,avx2 to 1150,avx2 nohead dashtype 2 linewidth 1.5 linecolor rgb "#0060ad"
set label sprintf("AVX2 goal %.1f", avx2) at 20,avx2 offset 0,0.6 textcolor rgb "#0060ad"
set arrow from 1.8,portable to 1150,portable nohead dashtype 2 linewidth 1.5 linecolor rgb "#dd181f"
set label sprintf("portable goal %.1f", portable) at 20,portable offset 0,0.6 textcolor rgb "#dd181f"
plot data using 1:2 with linespoints linewidth 2 pointsize 0.6 linecolor rgb "#0060ad" title "AVX2", \
     data using 1:3 with linespoints linewidth 2 pointsize 0.6 linecolor rgb "#dd181f" title "portable"
