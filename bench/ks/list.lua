-- An array of 100,000 numbers, built and reversed into another.
local l = {}
for i = 0, 99999 do l[#l + 1] = i end
local r = {}
for i = #l, 1, -1 do r[#r + 1] = l[i] end
print(#r)
