(define (build i l)
  (if (< i 100000) (build (+ i 1) (cons i l)) l))
(display (length (reverse (build 0 '())))) (newline)
