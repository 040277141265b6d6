# The comparison runs link the Debian muparser library; only this benchmark uses it.
quor_bench(rpn common muparser)
