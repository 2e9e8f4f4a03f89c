(define (run i s)
  (if (< i 10000000) (run (+ i 1) (+ s i)) s))
(display (run 0 0)) (newline)
