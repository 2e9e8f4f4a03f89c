local counts, n = {}, 0
for line in io.lines(TEXT) do
  for w in line:gmatch("%S+") do
    local c = counts[w]
    if c == nil then n = n + 1; counts[w] = 1 else counts[w] = c + 1 end
  end
end
print(n)
